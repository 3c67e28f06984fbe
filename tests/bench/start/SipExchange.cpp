/*
 * Recognises SIP messages in captured loopback datagrams by their text: a start line's prefix and
 * header values looked up by a case-insensitive name. RegisteredAt waits for the registrar's 200
 * OK to a REGISTER for a user. TimeCall waits in turn for an INVITE, its 200 OK and the ACK, all
 * under one deadline, and ties them together by the caller's source port.
 */
#include "SipExchange.h"

#include "rig/KamailioRig.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace SipExchange {

namespace {

std::string Lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

// The value of the first header called name (or its compact form), without leading blanks; "" when absent.
std::string Header(const std::string &payload, const std::string &name, const std::string &compact)
{
	std::istringstream lines(payload);
	std::string line;
	std::getline(lines, line); // the start line
	// Headers end at the first empty line, which getline leaves as "\r" for CRLF text. The
	// returned value keeps that trailing '\r'.
	while (std::getline(lines, line) && line != "\r" && !line.empty()) {
		const size_t colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		std::string field = Lower(line.substr(0, colon));
		// Blanks before the colon are dropped, so "CSeq :" matches "cseq". The name and compact
		// form must be given in lower case.
		field.erase(field.find_last_not_of(" \t") + 1);
		if (field == name || field == compact) {
			const size_t value = line.find_first_not_of(" \t", colon + 1);
			return value == std::string::npos ? "" : line.substr(value);
		}
	}
	return "";
}

bool FromRegistrar(const UdpCapture::Datagram &datagram) { return datagram.sourcePort == KamailioRig::kPort; }

} // namespace

bool IsRequest(const std::string &payload, const std::string &method) { return payload.rfind(method + " ", 0) == 0; }

bool IsOkFor(const std::string &payload, const std::string &method)
{
	if (payload.rfind("SIP/2.0 200 ", 0) != 0)
		return false;
	std::istringstream cseq(Header(payload, "cseq", ""));
	long number = 0;
	std::string cseqMethod;
	// The CSeq names the method answered: "2 INVITE" gives 2 and "INVITE", and >> drops a trailing
	// '\r' as whitespace.
	return bool(cseq >> number >> cseqMethod) && cseqMethod == method;
}

bool IsToUser(const std::string &payload, const std::string &user)
{
	// The '@' keeps "alice" from matching "sip:alice2@"; both sides are lower-cased.
	return Lower(Header(payload, "to", "t")).find("sip:" + Lower(user) + "@") != std::string::npos;
}

std::optional<Time> RegisteredAt(UdpCapture &capture, const std::string &user, std::chrono::milliseconds timeout)
{
	const auto ok = capture.next(
	    [&](const UdpCapture::Datagram &d) {
		    return FromRegistrar(d) && IsOkFor(d.payload, "REGISTER") && IsToUser(d.payload, user);
	    },
	    timeout);
	if (!ok)
		return std::nullopt;
	return ok->received;
}

std::optional<CallTimes> TimeCall(UdpCapture &capture, const std::string &callee, std::chrono::milliseconds timeout)
{
	const auto end = std::chrono::steady_clock::now() + timeout;
	// The time left before the single deadline, never negative, so the three waits together last
	// no longer than the timeout.
	auto left = [&] {
		return std::max(std::chrono::milliseconds(0),
		                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
	};
	const auto invite = capture.next(
	    [&](const UdpCapture::Datagram &d) {
		    // An INVITE the registrar sends on comes from its own port and is passed over.
		    return d.destinationPort == KamailioRig::kPort && !FromRegistrar(d) &&
		           d.payload.rfind("INVITE sip:" + callee + "@", 0) == 0;
	    },
	    left());
	if (!invite)
		return std::nullopt;
	// The 200 OK and ACK are matched to this port, so another client's traffic in the same capture
	// is not taken for this call.
	const int caller = invite->sourcePort;
	const auto ok = capture.next(
	    [&](const UdpCapture::Datagram &d) {
		    return FromRegistrar(d) && d.destinationPort == caller && IsOkFor(d.payload, "INVITE");
	    },
	    left());
	if (!ok)
		return std::nullopt;
	const auto ack = capture.next(
	    [&](const UdpCapture::Datagram &d) { return d.sourcePort == caller && IsRequest(d.payload, "ACK"); }, left());
	if (!ack)
		return std::nullopt;
	return CallTimes{invite->received, ok->received, ack->received};
}

} // namespace SipExchange
