#!/usr/bin/env python3
"""Where a call's 200 OK -> ACK goes, from orvane-bench-start's ORVANE_BENCH_PROFILE folder.

Usage: call_profile.py <folder> [orvane|direct]

For each profiled call of that kind (calls.txt), takes perf's samples between the 200 OK and the ACK on the busiest
thread (the one that handles the 200 OK) and prints how many milliseconds of CPU samples fall under each of the
stack's steps (the innermost frame of interest in each call graph), and how many context switches it made.
"""
import collections
import subprocess
import sys

STEPS = ('configureAudioStream', 'audio_stream_start_from_io', 'ms_ticker_attach', 'ms_factory_create_filter',
         'PotentialCfgGraph', 'SDP::Parser', 'belle_sip_message_parse', 'MediaSessionPrivate::accepted',
         'onCallSessionStateChanged')


def samples(data, start, end):
    out = subprocess.run(['perf', 'script', '-i', data, '-F', 'tid,time,event,ip,sym,dso', '--time', f'{start:.6f},{end:.6f}'],
                         capture_output=True, text=True).stdout
    for block in out.split('\n\n'):
        lines = [line.strip() for line in block.strip().split('\n') if line.strip()]
        if lines:
            head = lines[0].split()
            yield head[0], head[2].rstrip(':'), lines[1:]


def main():
    folder = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else 'orvane'
    period_ms = 1000.0 / 4000  # the bench records at 4000 Hz
    for line in open(f'{folder}/calls.txt'):
        name, _, invite, _, ok, _, ack = line.split()
        if not name.startswith(kind):
            continue
        found = list(samples(f'{folder}/{name}.data', float(ok), float(ack)))
        if not found:
            continue
        busiest = collections.Counter(tid for tid, _, _ in found).most_common(1)[0][0]
        steps = collections.Counter()
        switches = 0
        for tid, event, stack in found:
            if tid != busiest:
                continue
            if 'switch' in event:
                switches += 1
                continue
            step = next((s for frame in stack for s in STEPS if s in frame), 'other')
            steps[step] += 1
        total = (float(ack) - float(ok)) * 1000
        print(f'{name}: 200 OK -> ACK {total:.1f} ms, thread {busiest}: {switches} context switches')
        for step, count in steps.most_common():
            print(f'  {count * period_ms:6.2f} ms  {step}')


if __name__ == '__main__':
    main()
