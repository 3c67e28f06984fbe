/*
 * Loads 16-bit PCM sound, either from a RIFF/WAVE file or from headerless raw data, into the first
 * channel's samples, and measures how much of a stretch's energy lies at given frequencies. Both
 * loaders reset the error, samples and format before reading, so a failed load leaves an empty
 * recording. toneShare is a Goertzel filter over one window. hasTones slides half-overlapping
 * windows over the recording and asks toneShare about each frequency.
 */
#include "rig/WavFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

// Assembles a little-endian value byte by byte; the caller must ensure the bytes at at..at+3
// exist.
uint32_t le32(const std::string &d, size_t at)
{
	return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
	       uint32_t(uint8_t(d[at + 3])) << 24;
}

uint16_t le16(const std::string &d, size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }

} // namespace

bool WavFile::load(const std::string &path)
{
	m_error.clear();
	m_samples.clear();
	m_rate = m_channels = 0;
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		m_error = "cannot open " + path;
		return false;
	}
	const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// A RIFF file opens with "RIFF", a 4-byte size and "WAVE"; the chunks follow from byte 12.
	if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) {
		m_error = "not RIFF/WAVE (" + std::to_string(d.size()) + " bytes)";
		return false;
	}
	int bits = 0;
	for (size_t at = 12; at + 8 <= d.size();) {
		const std::string id = d.substr(at, 4);
		const size_t size = le32(d, at + 4);
		const size_t body = at + 8;
		// A fmt chunk shorter than its 16 standard bytes is passed over, which leaves bits at 0
		// and makes a later data chunk fail.
		if (id == "fmt " && body + 16 <= d.size()) {
			if (le16(d, body) != 1) {
				m_error = "not PCM";
				return false;
			}
			m_channels = le16(d, body + 2);
			m_rate = int(le32(d, body + 4));
			bits = le16(d, body + 14);
		} else if (id == "data") {
			if (bits != 16 || m_channels < 1 || m_rate <= 0) {
				m_error = "not 16-bit PCM with a format chunk first";
				return false;
			}
			// A header written before the length was known may claim more than is there.
			const size_t end = std::min(d.size(), body + size);
			// Only the frame's first two bytes are kept: for stereo a 4-byte frame yields its left
			// sample. A trailing partial frame is dropped.
			const size_t frame = size_t(m_channels) * 2;
			for (size_t p = body; p + frame <= end; p += frame)
				m_samples.push_back(short(le16(d, p)));
			return true;
		}
		// Chunk bodies are padded to even length: a 9-byte chunk is followed by one pad byte, so
		// the next starts 18 bytes on.
		at = body + size + (size & 1);
	}
	m_error = "no data chunk";
	return false;
}

bool WavFile::loadRaw(const std::string &path, int rate)
{
	m_error.clear();
	m_samples.clear();
	// Rate and channel count are set even when the file then fails to open; a trailing odd byte is
	// dropped.
	m_rate = rate;
	m_channels = 1;
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		m_error = "cannot open " + path;
		return false;
	}
	const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	for (size_t p = 0; p + 2 <= d.size(); p += 2)
		m_samples.push_back(short(le16(d, p)));
	return true;
}

double WavFile::toneShare(double hz, size_t start, size_t length) const
{
	if (!m_rate || start >= m_samples.size())
		return 0;
	length = std::min(length, m_samples.size() - start);
	// Radians per sample at hz: at 8000 Hz a 1000 Hz tone gives pi/4 and a coeff of about 1.414.
	const double w = 2 * std::numbers::pi * hz / m_rate;
	const double coeff = 2 * std::cos(w);
	double s1 = 0, s2 = 0, energy = 0;
	for (size_t i = 0; i < length; ++i) {
		const double x = m_samples[start + i];
		energy += x * x;
		const double s0 = x + coeff * s1 - s2;
		s2 = s1;
		s1 = s0;
	}
	if (energy <= 0)
		return 0;
	// Squared magnitude of the DFT at hz, taken from the last two filter states.
	const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
	// A pure sine of amplitude A over N samples gives power (A N / 2)^2 and energy A^2 N / 2.
	return power * 2 / (double(length) * energy);
}

bool WavFile::hasTones(const std::vector<double> &hz, double minShare, double windowSeconds) const
{
	// At 8000 Hz the default 0.05 s gives 400-sample windows started every 200 samples.
	const size_t window = size_t(windowSeconds * m_rate);
	if (!window)
		return false;
	for (size_t start = 0; start + window <= m_samples.size(); start += window / 2) {
		bool all = true;
		// With an empty frequency list the first window already passes.
		for (double f : hz)
			all = all && toneShare(f, start, window) >= minShare;
		if (all)
			return true;
	}
	return false;
}
