/*
 * Finds the local address this machine would use to reach a SIP server, and tells wildcard
 * addresses apart from real ones. LocalAddressFor strips brackets and resolves the host. It then
 * hands each resolved address to RouteSource, which connects a UDP socket and reads back the
 * source address the kernel chose. The first address that yields a result is used.
 * IsWildcardAddress parses the text as IPv4, then as IPv6, and compares it with the any-address.
 */
#include "LocalAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

LocalAddress RouteSource(const addrinfo &server)
{
	LocalAddress out;
	// A failed socket, such as one for an address family the host lacks, gives an empty result, so
	// the caller's loop moves on to the next resolved address.
	const int fd = ::socket(server.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return out;
	sockaddr_storage local{};
	socklen_t length = sizeof local;
	char text[INET6_ADDRSTRLEN] = {};
	if (::connect(fd, server.ai_addr, server.ai_addrlen) == 0 &&
	    ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0) {
		// getsockname fills a sockaddr_storage; its family decides whether inet_ntop reads the
		// IPv6 or the IPv4 address field.
		const void *raw = local.ss_family == AF_INET6
		                      ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 &>(local).sin6_addr)
		                      : static_cast<const void *>(&reinterpret_cast<const sockaddr_in &>(local).sin_addr);
		if (::inet_ntop(local.ss_family, raw, text, sizeof text)) {
			out.address = text;
			out.ipv6 = local.ss_family == AF_INET6;
		}
	}
	::close(fd);
	return out;
}

} // namespace

LocalAddress LocalAddressFor(const std::string &host, int port)
{
	std::string name = host;
	// "[::1]" becomes "::1"; a bare "[]" is too short to strip and is passed on unchanged.
	if (name.size() > 2 && name.front() == '[' && name.back() == ']')
		name = name.substr(1, name.size() - 2);
	if (name.empty())
		return {};
	addrinfo hints{};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_DGRAM;
	addrinfo *found = nullptr;
	// A port of zero or below resolves with the service "5060".
	const std::string service = std::to_string(port > 0 ? port : 5060);
	if (::getaddrinfo(name.c_str(), service.c_str(), &hints, &found) != 0)
		return {};
	LocalAddress out;
	// The resolver's order is the preferred one; the first address with a route wins.
	for (const addrinfo *it = found; it && out.address.empty(); it = it->ai_next)
		out = RouteSource(*it);
	::freeaddrinfo(found);
	return out;
}

bool IsWildcardAddress(const std::string &address)
{
	std::string text = address;
	if (text.size() > 2 && text.front() == '[' && text.back() == ']')
		text = text.substr(1, text.size() - 2);
	in_addr v4{};
	in6_addr v6{};
	if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
		return v4.s_addr == htonl(INADDR_ANY);
	if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1)
		return IN6_IS_ADDR_UNSPECIFIED(&v6);
	return false;
}
