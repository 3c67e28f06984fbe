/*
 * Decides whether a listed capture device can record, judging ALSA devices by the card list file,
 * and writes a one-second silent WAV file with little-endian RIFF fields.
 */
#include "SoundFallback.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

bool AlsaHasCard(const std::string &cardsFile)
{
	std::ifstream in(cardsFile);
	if (!in)
		return false;
	std::stringstream text;
	text << in.rdbuf();
	const std::string cards = text.str();
	// A missing, empty or whitespace-only file, or one that says "no soundcards", counts as no
	// card.
	return cards.find_first_not_of(" \t\r\n") != std::string::npos && cards.find("no soundcards") == std::string::npos;
}

void Put16(std::ostream &out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void Put32(std::ostream &out, uint32_t v)
{
	Put16(out, uint16_t(v & 0xffff));
	Put16(out, uint16_t(v >> 16));
}

} // namespace

bool HasUsableCapture(const std::vector<std::string> &captureNames, const std::string &alsaCardsFile)
{
	const bool alsaCard = AlsaHasCard(alsaCardsFile);
	for (const std::string &name : captureNames) {
		// rfind at position 0 is a prefix test.
		if (name.rfind("PulseAudio", 0) == 0)
			return true;
		if (name.rfind("ALSA", 0) == 0 && alsaCard)
			return true;
	}
	return false;
}

bool WriteSilenceFile(const std::string &path)
{
	// 8000 samples of 2 bytes give 16000 data bytes; the RIFF size is 36 + 16000 = 16036, the
	// 44-byte header less its first 8.
	constexpr uint32_t rate = 8000, samples = rate, bytes = samples * 2;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << "RIFF";
	Put32(out, 36 + bytes);
	out << "WAVEfmt ";
	Put32(out, 16);
	Put16(out, 1); // PCM
	Put16(out, 1); // mono
	Put32(out, rate);
	// Byte rate 8000 × 2 = 16000, then block align 2 and 16 bits per sample.
	Put32(out, rate * 2);
	Put16(out, 2);
	Put16(out, 16);
	out << "data";
	Put32(out, bytes);
	out << std::string(bytes, '\0');
	// Stream errors stick, so a failed open or any failed write also shows in this result.
	return bool(out.flush());
}
