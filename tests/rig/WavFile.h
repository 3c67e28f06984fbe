// Reads a 16-bit PCM WAV file (what the peers record) and measures tones in it, so tests can check what a side
// actually heard.
#pragma once

#include <string>
#include <vector>

class WavFile {
public:
	// False when the file is missing or not RIFF/WAVE 16-bit PCM; error() says why.
	bool load(const std::string &path);
	// Raw 16-bit little-endian mono PCM at the given rate (what a recorder writes while it runs).
	bool loadRaw(const std::string &path, int rate);
	const std::string &error() const { return m_error; }

	int sampleRate() const { return m_rate; }
	int channels() const { return m_channels; }
	// Samples of the first channel.
	const std::vector<short> &samples() const { return m_samples; }
	double seconds() const { return m_rate ? double(m_samples.size()) / m_rate : 0; }

	// Share of the window's energy at one frequency (Goertzel), 0..1; window in samples from start.
	double toneShare(double hz, size_t start, size_t length) const;
	// Whether some window of the given length holds all the frequencies, each with at least minShare.
	bool hasTones(const std::vector<double> &hz, double minShare, double windowSeconds = 0.05) const;

private:
	std::string m_error;
	int m_rate = 0;
	int m_channels = 0;
	std::vector<short> m_samples;
};
