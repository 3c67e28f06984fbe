/*
 * Makes a received body displayable. It stops at the first NUL and copies each well-formed UTF-8
 * sequence. Each byte that starts no valid sequence becomes one replacement character. If a NUL
 * was found, the cut mark is added at the end.
 */
#include "contacts/ChatBodyText.h"

namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none (overlong forms, surrogates
// and values past U+10FFFF are none).
size_t SequenceLength(const std::string &text, size_t at)
{
	const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
	const unsigned char lead = byte(at);
	if (lead < 0x80)
		return 1;
	size_t length = 0;
	unsigned char low = 0x80, high = 0xBF;
	if (lead >= 0xC2 && lead <= 0xDF)
		length = 2;
	else if (lead >= 0xE0 && lead <= 0xEF) {
		// Narrowed second-byte ranges reject overlong three-byte forms after E0 and surrogates
		// after ED; the F0 and F4 limits do the same for four-byte forms and for values past
		// U+10FFFF.
		length = 3;
		low = lead == 0xE0 ? 0xA0 : 0x80;
		high = lead == 0xED ? 0x9F : 0xBF;
	} else if (lead >= 0xF0 && lead <= 0xF4) {
		length = 4;
		low = lead == 0xF0 ? 0x90 : 0x80;
		high = lead == 0xF4 ? 0x8F : 0xBF;
	} else
		return 0;
	if (at + length > text.size())
		return 0;
	if (byte(at + 1) < low || byte(at + 1) > high)
		return 0;
	for (size_t i = 2; i < length; ++i)
		if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
			return 0;
	return length;
}

} // namespace

std::string ShowableChatBody(const std::string &bytes)
{
	const size_t nul = bytes.find('\0');
	const size_t end = nul == std::string::npos ? bytes.size() : nul;
	std::string shown;
	shown.reserve(end + 8);
	for (size_t at = 0; at < end;) {
		const size_t length = SequenceLength(bytes, at);
		// A sequence that would run past the NUL is replaced byte by byte.
		if (length == 0 || at + length > end) {
			shown += kReplacementCharacter;
			++at;
		} else {
			shown.append(bytes, at, length);
			at += length;
		}
	}
	if (nul != std::string::npos)
		shown += kCutAtNulMark;
	return shown;
}
