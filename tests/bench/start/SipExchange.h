// The SIP exchanges the benchmark times, read from a loopback capture (rig/UdpCapture.h): a REGISTER's 200 OK,
// and a call's first INVITE, its 200 OK and the ACK of it, all by the registrar's port on 127.0.0.1.
#pragma once

#include "rig/UdpCapture.h"

#include <chrono>
#include <optional>
#include <string>

namespace SipExchange {

using Time = std::chrono::system_clock::time_point;

// Whether payload is a request of method ("INVITE", "ACK", ...).
bool IsRequest(const std::string &payload, const std::string &method);
// Whether payload is a 200 response to a request of method (by its CSeq).
bool IsOkFor(const std::string &payload, const std::string &method);
// Whether the To header names sip:user@.
bool IsToUser(const std::string &payload, const std::string &user);

// When the registrar sent user a 200 OK for a REGISTER.
std::optional<Time> RegisteredAt(UdpCapture &capture, const std::string &user, std::chrono::milliseconds timeout);

struct CallTimes {
	Time invite, ok, ack;
};
// A call to callee through the registrar: the caller's first INVITE for callee, the 200 OK the registrar passes
// back to it and the caller's ACK.
std::optional<CallTimes> TimeCall(UdpCapture &capture, const std::string &callee, std::chrono::milliseconds timeout);

} // namespace SipExchange
