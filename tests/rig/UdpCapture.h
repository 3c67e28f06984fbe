// A capture of UDP datagrams on the loopback interface, where the machine allows raw sockets: a copy of every IPv4
// UDP datagram this host receives, with the kernel's receive time and the payload (on loopback, every datagram two
// local programs exchange).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class UdpCapture {
public:
	UdpCapture();
	~UdpCapture();
	UdpCapture(const UdpCapture &) = delete;
	UdpCapture &operator=(const UdpCapture &) = delete;

	// False when the machine does not allow raw sockets (why() says so).
	bool open() const { return m_fd >= 0; }
	const std::string &why() const { return m_why; }

	struct Datagram {
		int tos;
		int sourcePort;
		int destinationPort;
		// When the kernel received it (the system clock: the same as CLOCK_REALTIME in another process).
		std::chrono::system_clock::time_point received;
		std::string payload;
		std::string sourceAddress; // numeric IPv4
		std::string destinationAddress;
	};
	// The next datagram that matches; nullopt when none came in time (at most maxPackets looked at).
	std::optional<Datagram> next(const std::function<bool(const Datagram &)> &matches,
	                             std::chrono::milliseconds timeout, int maxPackets = 20000);
	// The next datagram sent from sourcePort.
	std::optional<Datagram> nextFrom(int sourcePort, std::chrono::milliseconds timeout, int maxPackets = 20000);

private:
	int m_fd = -1;
	std::string m_why;
};
