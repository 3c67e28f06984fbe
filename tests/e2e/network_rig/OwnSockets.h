// This process's own UDP sockets, found through /proc, and what the kernel marks their datagrams with; and a
// capture of UDP datagrams on the loopback interface, where the machine allows raw sockets.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OwnUdpSocket {
	int fd;
	int localPort;
	bool ipv6;
};

// Every UDP socket this process holds, with its local port.
std::vector<OwnUdpSocket> OwnUdpSockets();
// The traffic class byte the socket's datagrams carry (IP_TOS, IPV6_TCLASS for an IPv6 socket); nullopt when it
// cannot be read.
std::optional<int> TrafficClassOf(const OwnUdpSocket &socket);

// Receives a copy of every IPv4 UDP datagram this host receives, as raw IP packets.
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
	};
	// The next datagram sent from sourcePort; nullopt when none came in time (at most maxPackets looked at).
	std::optional<Datagram> nextFrom(int sourcePort, std::chrono::milliseconds timeout, int maxPackets = 20000);

private:
	int m_fd = -1;
	std::string m_why;
};
