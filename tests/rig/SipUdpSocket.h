// A UDP socket on 127.0.0.1 that sends one SIP request and reads the responses to it, for probing the proxy
// and for requests the peers do not send themselves (MWI NOTIFY).
#pragma once

#include <chrono>
#include <optional>
#include <string>

class SipUdpSocket {
public:
	SipUdpSocket(); // binds an ephemeral port on 127.0.0.1
	~SipUdpSocket();
	SipUdpSocket(const SipUdpSocket &) = delete;
	SipUdpSocket &operator=(const SipUdpSocket &) = delete;

	bool valid() const { return m_fd >= 0; }
	int localPort() const { return m_port; }
	bool send(int port, const std::string &datagram);
	// The next datagram within the timeout.
	std::optional<std::string> receive(std::chrono::milliseconds timeout);
	// Sends the request and returns the first final response (>= 200) to it, skipping provisional ones and stray
	// datagrams; 0 when none came in time. The request is resent on the UDP timer (T1 doubling).
	int request(int port, const std::string &request, const std::string &callId, std::chrono::milliseconds timeout,
	            std::string *response = nullptr);

	// The status code of a SIP response, 0 for anything else.
	static int statusCode(const std::string &message);
	static std::string header(const std::string &message, const std::string &name);

private:
	int m_fd = -1;
	int m_port = 0;
};
