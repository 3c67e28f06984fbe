/*
 * Wraps one loopback UDP socket for SIP. The constructor binds an ephemeral port, send and receive
 * move single datagrams, and request resends a request until a final response with the same
 * Call-ID arrives, using statusCode and header to tell them apart. If the socket could not be
 * made, each call returns false, nullopt or 0.
 */
#include "rig/SipUdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

SipUdpSocket::SipUdpSocket()
{
	m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (m_fd < 0)
		return;
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof a;
	// Binding with port 0 lets the kernel choose a port, which getsockname then reads back.
	if (bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
	    getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
		close(m_fd);
		m_fd = -1;
		return;
	}
	m_port = ntohs(a.sin_port);
}

SipUdpSocket::~SipUdpSocket()
{
	if (m_fd >= 0)
		close(m_fd);
}

bool SipUdpSocket::send(int port, const std::string &datagram)
{
	if (m_fd < 0)
		return false;
	sockaddr_in to{};
	to.sin_family = AF_INET;
	to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	to.sin_port = htons(uint16_t(port));
	return sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) ==
	       ssize_t(datagram.size());
}

std::optional<std::string> SipUdpSocket::receive(std::chrono::milliseconds timeout)
{
	if (m_fd < 0)
		return std::nullopt;
	pollfd pfd{m_fd, POLLIN, 0};
	// A negative timeout becomes 0, a check that does not wait.
	if (poll(&pfd, 1, int(std::max<long long>(0, timeout.count()))) <= 0)
		return std::nullopt;
	// 64 KiB holds any UDP datagram, so none is cut short.
	char buffer[65536];
	const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
	if (n <= 0)
		return std::nullopt;
	return std::string(buffer, size_t(n));
}

int SipUdpSocket::request(int port, const std::string &request, const std::string &callId,
                          std::chrono::milliseconds timeout, std::string *response)
{
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now() + timeout;
	// The first send is immediate and the gaps then double up to 4 s: sends at 0, 0.5, 1.5, 3.5,
	// 7.5, 11.5 s and so on.
	auto interval = std::chrono::milliseconds(500);
	auto resendAt = Clock::now();
	bool provisional = false;
	while (Clock::now() < deadline) {
		// After a provisional response no more resends go out, but the loop keeps waiting for the
		// final response until the deadline.
		if (!provisional && Clock::now() >= resendAt) {
			if (!send(port, request))
				return 0;
			resendAt = Clock::now() + interval;
			interval = std::min(interval * 2, std::chrono::milliseconds(4000));
		}
		const auto wait = std::min(deadline, resendAt) - Clock::now();
		// Waits until the next resend or the deadline, plus one millisecond, since the cast drops
		// the fraction.
		auto got = receive(std::chrono::duration_cast<std::chrono::milliseconds>(wait) + std::chrono::milliseconds(1));
		if (!got)
			continue;
		const int code = statusCode(*got);
		// Requests, stray datagrams and responses to another Call-ID are skipped.
		if (!code || header(*got, "Call-ID") != callId)
			continue;
		if (code < 200) {
			provisional = true;
			continue;
		}
		if (response)
			*response = *got;
		return code;
	}
	return 0;
}

int SipUdpSocket::statusCode(const std::string &message)
{
	// Needs "SIP/2.0 " followed by three digits, e.g. "SIP/2.0 180 Ringing" gives 180; a request
	// line gives 0.
	if (message.rfind("SIP/2.0 ", 0) != 0 || message.size() < 11)
		return 0;
	const std::string digits = message.substr(8, 3);
	if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
		return 0;
	return std::atoi(digits.c_str());
}

std::string SipUdpSocket::header(const std::string &message, const std::string &name)
{
	// The search starts after the start line and stops at the blank line that ends the headers, so
	// body lines are never searched.
	size_t pos = message.find("\r\n");
	while (pos != std::string::npos) {
		const size_t start = pos + 2;
		const size_t end = message.find("\r\n", start);
		if (end == start || end == std::string::npos)
			break;
		const std::string line = message.substr(start, end - start);
		const size_t colon = line.find(':');
		// Names match without regard to case once trailing spaces are trimmed, and the value loses
		// its leading spaces; the first match wins, and a header that is absent gives an empty
		// string.
		if (colon != std::string::npos) {
			std::string key = line.substr(0, colon);
			while (!key.empty() && key.back() == ' ')
				key.pop_back();
			if (strcasecmp(key.c_str(), name.c_str()) == 0) {
				std::string value = line.substr(colon + 1);
				value.erase(0, value.find_first_not_of(' '));
				return value;
			}
		}
		pos = end;
	}
	return "";
}
