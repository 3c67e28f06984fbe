// This process's own UDP sockets, found through /proc, and what the kernel marks their datagrams with.
#pragma once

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
