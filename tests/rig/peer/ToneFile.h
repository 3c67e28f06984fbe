// Writes the WAV files the peer plays into its calls: 16-bit mono PCM at 8 kHz.
#pragma once

#include <string>
#include <vector>

class ToneFile {
public:
	struct Segment {
		double lowHz;  // 0 for silence
		double highHz; // 0 for a single tone
		int milliseconds;
	};

	// Writes the segments one after another; false when the file cannot be written.
	static bool write(const std::string &path, const std::vector<Segment> &segments);
	// The DTMF pair of a digit (0-9, *, #, A-D), as one segment; silence for anything else.
	static Segment dtmf(char digit, int milliseconds);
};
