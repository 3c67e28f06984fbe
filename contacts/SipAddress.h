// SipAddress: when two texts name the same SIP address. Requests, status events, chat messages and the contact
// editor all find a stored contact through this one rule, so the same person never gets two contacts or two
// chat windows: the scheme and host compare without regard to case, the user exactly, and the port only where
// both sides give one. A display name, angle brackets, parameters and headers play no part; a text without a
// scheme counts as "sip:".
#pragma once

#include <string>

struct SipAddress {
	std::string scheme; // lower case
	std::string user;   // as given (may be empty)
	std::string host;   // lower case
	int port = 0;       // 0: none given

	// False when the text names no host.
	static bool Parse(const std::string &text, SipAddress &address);
};

// Texts that do not parse are the same only when they are equal.
bool SameSipAddress(const std::string &a, const std::string &b);
