// The local address the stack binds SIP and RTP to and puts in its SDP: the one from which this machine reaches
// the SIP server. A socket bound to the wildcard address would advertise 0.0.0.0 to the other side, and a guess
// from the default route fails on a machine without one; asking the kernel for the route to the server itself
// gives the right answer on any network, IPv4 or IPv6.
#pragma once

#include <string>

struct LocalAddress {
	std::string address; // numeric, without brackets; empty when the server cannot be reached
	bool ipv6 = false;
};

// host is a numeric address or a name (looked up once); port 0 means 5060. No datagram is sent: a connected UDP
// socket only asks the kernel for the route.
LocalAddress LocalAddressFor(const std::string &host, int port);

// "0.0.0.0", "::" and other spellings of them ("[::]", "0:0::0"): any address, not one to advertise.
bool IsWildcardAddress(const std::string &address);
