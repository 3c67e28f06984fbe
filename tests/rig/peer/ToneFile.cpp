/*
 * Builds 16-bit mono samples at 8 kHz for each segment, one or two summed sines or silence, then
 * puts them behind a 44-byte WAV header and writes the file in one go. dtmf turns a keypad
 * character into a segment that write takes directly.
 */
#include "ToneFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

constexpr int kRate = 8000;

// Little-endian, low byte first, as WAV requires.
void put16(std::string &out, uint16_t v)
{
	out.push_back(char(v & 0xff));
	out.push_back(char(v >> 8));
}

void put32(std::string &out, uint32_t v)
{
	put16(out, uint16_t(v & 0xffff));
	put16(out, uint16_t(v >> 16));
}

} // namespace

bool ToneFile::write(const std::string &path, const std::vector<Segment> &segments)
{
	std::string samples;
	for (const Segment &s : segments) {
		// 250 ms gives 8000 * 250 / 1000 = 2000 samples, and the ramp is min(1000, 40) = 40
		// samples (5 ms); a 1 ms segment gives 8 samples and a 4-sample ramp.
		const int count = kRate * s.milliseconds / 1000;
		// A short ramp at both ends keeps the segment boundaries from clicking.
		const int ramp = std::min(count / 2, kRate / 200);
		for (int i = 0; i < count; ++i) {
			const double t = double(i) / kRate;
			double v = 0;
			if (s.lowHz > 0)
				v += std::sin(2 * std::numbers::pi * s.lowHz * t);
			if (s.highHz > 0)
				v += std::sin(2 * std::numbers::pi * s.highHz * t);
			// Halving the gain for a pair keeps the summed peak at about 0.35 of full scale,
			// around 11468.
			double gain = 0.35 * 32767 / ((s.lowHz > 0 && s.highHz > 0) ? 2 : 1);
			if (i < ramp)
				gain *= double(i) / ramp;
			else if (count - i < ramp)
				gain *= double(count - i) / ramp;
			put16(samples, uint16_t(int16_t(std::lround(v * gain))));
		}
	}
	std::string wav = "RIFF";
	// The RIFF size counts what follows this field: "WAVE", the 24-byte fmt chunk and the 8-byte
	// data header make 36.
	put32(wav, uint32_t(36 + samples.size()));
	wav += "WAVEfmt ";
	put32(wav, 16);
	put16(wav, 1); // PCM
	put16(wav, 1); // mono
	put32(wav, kRate);
	// Byte rate is 8000 samples times 2 bytes; block align below is those 2 bytes.
	put32(wav, kRate * 2);
	put16(wav, 2);
	put16(wav, 16);
	wav += "data";
	put32(wav, uint32_t(samples.size()));
	wav += samples;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(wav.data(), std::streamsize(wav.size()));
	return bool(out.flush());
}

ToneFile::Segment ToneFile::dtmf(char digit, int milliseconds)
{
	static const char keys[] = "123A456B789C*0#D";
	static const double rows[] = {697, 770, 852, 941};
	static const double columns[] = {1209, 1336, 1477, 1633};
	// A zero digit would match the string's terminator in strchr, so it is turned away here.
	const char *p = digit ? std::strchr(keys, digit) : nullptr;
	if (!p)
		return {0, 0, milliseconds};
	const int index = int(p - keys);
	// '5' sits at index 5, giving rows[1] = 770 Hz and columns[1] = 1336 Hz.
	return {rows[index / 4], columns[index % 4], milliseconds};
}
