// orvane-peer: a SIP user agent for end-to-end tests and the local demo service.
//
// Usage: orvane-peer --name N --port SIPPORT --rtp BASE --dir RUNDIR [--proxy URI] [--run "command"]...
// Commands arrive on stdin, one per line; every command is answered "ok <verb>" or "error <verb> <why>", and
// events are printed one per line on stdout:
//   ready <port> | registered <user> | registration-failed <code> <phrase> | unregistered
//   incoming <from-uri> <display> | call-state <State> [<sip code>] | audio-codec <mime> <rate> (streams running)
//   referred <uri> | transfer-state <State>
//   dtmf <digit> | message <from-uri> <text> | message-state <State> | presence <uri> <status> <note>
//   subscription-request <from-uri> | notify <event> <body> | tone <digit> | tone-done <digit> (demo) | pong
//   rtp-stats received <packets> | video-stats <direction> received <packets>
//   video-direction sendrecv|sendonly|recvonly|inactive|off, then video-codec <mime> when a video stream was
//   agreed (streams running, with video on)
// Commands: register user password [display]; registration-expires seconds (for the registers after it);
//   unregister; autoanswer on|off; ring-only; reject486;
//   demo on|off (answer every call with the chime and each received digit with its DTMF tone);
//   call uri; answer; hangup; hold; resume; transfer uri; dtmf digits; rtp-stats (of the current call);
//   steady-tone hz (calls from now on play one steady tone); symmetric-rtp on|off (off: RTP only to the SDP's
//   address);
//   video on [picture.jpg]|off (calls with video from the stack's still picture); video-stats;
//   video-snapshot file.jpg (the current call's newest received picture);
//   message uri text; subscribe uri;
//   unsubscribe uri; accept-subscriptions on|off; publish online|busy|away|on-the-phone|offline [note]; ping; quit
// Texts (display, message, note, body) escape backslash, CR and LF as \\, \r and \n.
#include "PeerAgent.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

void printLine(const std::string &line)
{
	std::fputs(line.c_str(), stdout);
	std::fputc('\n', stdout);
	std::fflush(stdout);
}

void usage()
{
	std::fputs("usage: orvane-peer --name N --port SIPPORT --rtp BASE --dir RUNDIR [--proxy URI] [--run CMD]...\n",
	           stderr);
}

} // namespace

int main(int argc, char **argv)
{
	PeerAgent::Options options;
	std::vector<std::string> startup;
	for (int i = 1; i < argc; ++i) {
		const std::string arg = argv[i];
		if (i + 1 >= argc) {
			usage();
			return 2;
		}
		const std::string value = argv[++i];
		if (arg == "--name")
			options.name = value;
		else if (arg == "--port")
			options.sipPort = std::atoi(value.c_str());
		else if (arg == "--rtp")
			options.rtpBase = std::atoi(value.c_str());
		else if (arg == "--dir")
			options.runDir = value;
		else if (arg == "--proxy")
			options.proxy = value;
		else if (arg == "--run")
			startup.push_back(value);
		else {
			usage();
			return 2;
		}
	}
	if (options.sipPort <= 0 || options.sipPort > 65535 || options.rtpBase <= 1024 || options.rtpBase > 65515 ||
	    options.runDir.empty()) {
		usage();
		return 2;
	}
	// libpulse (probed by mediastreamer) writes under $HOME unless both XDG folders are set.
	const std::string xdgRuntime = options.runDir + "/xdg-runtime";
	const std::string xdgConfig = options.runDir + "/xdg-config";
	setenv("HOME", options.runDir.c_str(), 1);
	setenv("XDG_RUNTIME_DIR", xdgRuntime.c_str(), 1);
	setenv("XDG_CONFIG_HOME", xdgConfig.c_str(), 1);
	setenv("XDG_DATA_HOME", (options.runDir + "/xdg-data").c_str(), 1);
	setenv("XDG_CACHE_HOME", (options.runDir + "/xdg-cache").c_str(), 1);
	// The peer plays and records files only: it must not ring into, or take, a sound server a test gave the
	// program under test.
	setenv("PULSE_SERVER", ("unix:" + xdgRuntime + "/no-sound-server").c_str(), 1);

	std::signal(SIGTERM, onSignal);
	std::signal(SIGINT, onSignal);
	std::signal(SIGPIPE, SIG_IGN);

	PeerAgent agent(options, printLine);
	std::string error;
	if (!agent.start(error)) {
		printLine("fatal " + error);
		return 1;
	}
	bool running = true;
	for (const std::string &cmd : startup)
		running = running && agent.command(cmd);

	std::string pending;
	bool inputOpen = true;
	while (running && !g_stop) {
		pollfd pfd{STDIN_FILENO, POLLIN, 0};
		const int ready = inputOpen ? poll(&pfd, 1, 10) : poll(nullptr, 0, 10);
		if (ready > 0 && (pfd.revents & (POLLIN | POLLHUP))) {
			char buffer[4096];
			const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
			if (n <= 0) {
				// Without a controller a test peer quits; a service started with --run keeps going.
				inputOpen = false;
				if (startup.empty())
					running = false;
			} else {
				pending.append(buffer, size_t(n));
			}
			size_t eol;
			while (running && (eol = pending.find('\n')) != std::string::npos) {
				std::string line = pending.substr(0, eol);
				pending.erase(0, eol + 1);
				if (!line.empty() && line.back() == '\r')
					line.pop_back();
				running = agent.command(line);
			}
		}
		agent.iterate();
	}
	return 0;
}
