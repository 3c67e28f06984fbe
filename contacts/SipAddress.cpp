/*
 * Parses SIP address texts into scheme, user, host and port, and compares two of them part by
 * part. Bare strips any display name and angle brackets, Parse splits what is left, and
 * SameSipAddress falls back to plain text equality when either side does not parse.
 */
#include "contacts/SipAddress.h"

#include <cctype>

namespace {

// Also caps the running value in the digit loop: the check comes before each multiply, so the
// value never goes past 655359 and the int cannot overflow.
constexpr int kHighestPort = 65535;

std::string Lower(std::string text)
{
	for (char &c : text)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

std::string Trimmed(const std::string &text)
{
	const size_t first = text.find_first_not_of(" \t\r\n");
	if (first == std::string::npos)
		return {};
	return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The address inside "Name <address>", or the text itself.
std::string Bare(const std::string &text)
{
	// The last '<' wins; without a closing '>' the whole rest of the text is taken.
	const size_t open = text.rfind('<');
	if (open == std::string::npos)
		return Trimmed(text);
	const size_t close = text.find('>', open);
	return Trimmed(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

} // namespace

bool SipAddress::Parse(const std::string &text, SipAddress &address)
{
	// Example: "Bob <sip:bob@Host:5070;transport=tcp>" gives scheme "sip", user "bob", host "host"
	// and port 5070.
	std::string rest = Bare(text);
	address = SipAddress();
	const size_t colon = rest.find(':');
	const size_t at = rest.find('@');
	// A scheme ends at the first colon before any at-sign, and holds letters only ("bob@host:5060" has none).
	std::string scheme = "sip";
	if (colon != std::string::npos && (at == std::string::npos || colon < at)) {
		const std::string candidate = rest.substr(0, colon);
		bool letters = !candidate.empty();
		for (char c : candidate)
			letters = letters && std::isalpha(static_cast<unsigned char>(c));
		if (letters) {
			scheme = candidate;
			rest = rest.substr(colon + 1);
		}
	}
	address.scheme = Lower(scheme);
	// Parameters and headers are cut off at the first ';' or '?'.
	rest = rest.substr(0, rest.find_first_of(";?"));
	// The last at-sign splits user from host, so a user part may itself hold an '@'.
	const size_t userEnd = rest.rfind('@');
	if (userEnd != std::string::npos) {
		address.user = rest.substr(0, userEnd);
		rest = rest.substr(userEnd + 1);
	}
	std::string host = rest;
	std::string port;
	// A bracketed host keeps its brackets, and the colons inside them are never read as a port;
	// after ']' only ":port" is read.
	if (!rest.empty() && rest.front() == '[') {
		const size_t close = rest.find(']');
		if (close == std::string::npos)
			return false;
		host = rest.substr(0, close + 1);
		if (close + 1 < rest.size() && rest[close + 1] == ':')
			port = rest.substr(close + 2);
	} else if (const size_t portColon = rest.rfind(':'); portColon != std::string::npos) {
		host = rest.substr(0, portColon);
		port = rest.substr(portColon + 1);
	}
	if (host.empty())
		return false;
	address.host = Lower(host);
	if (!port.empty()) {
		int value = 0;
		for (char c : port) {
			if (!std::isdigit(static_cast<unsigned char>(c)) || value > kHighestPort)
				return false;
			value = value * 10 + (c - '0');
		}
		// "70000" passes the loop as 70000 and is refused here, as is ":0".
		if (value == 0 || value > kHighestPort)
			return false;
		address.port = value;
	}
	return true;
}

bool SameSipAddress(const std::string &a, const std::string &b)
{
	SipAddress first, second;
	if (!SipAddress::Parse(a, first) || !SipAddress::Parse(b, second))
		return a == b;
	if (first.scheme != second.scheme || first.user != second.user || first.host != second.host)
		return false;
	// A missing port matches any port, so "sip:bob@host" and "bob@HOST:5060" count as the same.
	return first.port == 0 || second.port == 0 || first.port == second.port;
}
