/*
 * Turns free text into one protocol line and back, and names DTMF digits for use in file names.
 */
#include "rig/PeerText.h"

std::string PeerText::escape(const std::string &text)
{
	std::string out;
	out.reserve(text.size());
	for (char c : text) {
		if (c == '\\')
			out += "\\\\";
		else if (c == '\n')
			out += "\\n";
		else if (c == '\r')
			out += "\\r";
		else
			out += c;
	}
	return out;
}

std::string PeerText::unescape(const std::string &text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size(); ++i) {
		// A lone trailing backslash is kept as it is; otherwise n and r after a backslash become
		// LF and CR, and any other character after one is taken literally.
		if (text[i] != '\\' || i + 1 == text.size()) {
			out += text[i];
			continue;
		}
		const char next = text[++i];
		out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
	}
	return out;
}

std::string PeerText::digitName(char digit)
{
	if (digit == '*')
		return "star";
	if (digit == '#')
		return "hash";
	return std::string(1, digit);
}
