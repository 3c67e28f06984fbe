// How free text travels in the peer's line protocol: backslash, CR and LF are escaped so that every command and
// every event stays one line. Shared by the peer program and its client.
#pragma once

#include <string>

class PeerText {
public:
	static std::string escape(const std::string &text);
	static std::string unescape(const std::string &text);
	// A file-name-safe name of a DTMF digit: "0".."9", "A".."D", "star", "hash".
	static std::string digitName(char digit);
};
