/*
 * Captures IPv4 UDP datagrams through a raw socket and hands them back one at a time, keeping the
 * first one a caller's predicate accepts. The constructor opens the socket and asks for kernel
 * receive timestamps and a large buffer. When the socket cannot be opened, m_fd stays negative,
 * m_why holds the reason and next returns nullopt at once. next waits on poll until a deadline,
 * strips the IP and UDP headers, and builds each Datagram with ReceiveTime and AddressText.
 * nextFrom is next with a source-port test.
 */
#include "rig/UdpCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Room for the datagrams of a call's set-up while the reader is busy elsewhere.
constexpr int kReceiveBuffer = 16 << 20;
// The largest IPv4 datagram, header included, so one buffer holds any packet the raw socket
// delivers.
constexpr size_t kLargestPacket = 65536;

// Reads the SCM_TIMESTAMPNS control message that SO_TIMESTAMPNS attaches; without it (the option
// failed, or the control buffer was cut short), the time of reading stands in.
std::chrono::system_clock::time_point ReceiveTime(msghdr &message)
{
	for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
		if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
			timespec stamp{};
			std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
			return std::chrono::system_clock::time_point(
			    std::chrono::duration_cast<std::chrono::system_clock::duration>(
			        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
		}
	return std::chrono::system_clock::now();
}

// Takes the address as the IP header stores it (network order); an empty string is returned if
// inet_ntop fails.
std::string AddressText(uint32_t networkOrder)
{
	in_addr address{};
	address.s_addr = networkOrder;
	char text[INET_ADDRSTRLEN] = {};
	return ::inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

} // namespace

UdpCapture::UdpCapture()
{
	m_fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
	if (m_fd < 0) {
		m_why = std::string("no raw socket: ") + std::strerror(errno);
		return;
	}
	const int on = 1;
	// The result is not checked: without timestamps ReceiveTime falls back to the clock at
	// reading.
	setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
	// Beyond the system's limit where allowed: a busy machine's loopback carries other programs' traffic too.
	if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0)
		setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
}

UdpCapture::~UdpCapture()
{
	if (m_fd >= 0)
		::close(m_fd);
}

std::optional<UdpCapture::Datagram> UdpCapture::next(const std::function<bool(const Datagram &)> &matches,
                                                     std::chrono::milliseconds timeout, int maxPackets)
{
	if (m_fd < 0)
		return std::nullopt;
	// The deadline is on the steady clock, so a change of the wall clock neither lengthens nor
	// shortens the wait.
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	std::string packet(kLargestPacket, '\0');
	for (int seen = 0; seen < maxPackets; ++seen) {
		const auto left =
		    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		// The remainder is rounded down to whole milliseconds, so under 1 ms left counts as none.
		if (left.count() <= 0)
			return std::nullopt;
		pollfd ready{m_fd, POLLIN, 0};
		if (poll(&ready, 1, int(left.count())) <= 0)
			return std::nullopt;
		iovec buffer{packet.data(), packet.size()};
		alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
		msghdr message{};
		message.msg_iov = &buffer;
		message.msg_iovlen = 1;
		message.msg_control = control;
		message.msg_controllen = sizeof control;
		const ssize_t size = recvmsg(m_fd, &message, 0);
		// A failed recvmsg (-1) also lands here; skipped packets still count towards maxPackets.
		if (size < ssize_t(sizeof(iphdr)))
			continue;
		const auto *ip = reinterpret_cast<const iphdr *>(packet.data());
		// ihl counts 32-bit words: an ihl of 5 gives the plain 20-byte header, with options it can
		// reach 60.
		const size_t headerSize = size_t(ip->ihl) * 4;
		if (size < ssize_t(headerSize + sizeof(udphdr)))
			continue;
		const auto *udp = reinterpret_cast<const udphdr *>(packet.data() + headerSize);
		const size_t payloadAt = headerSize + sizeof(udphdr);
		Datagram datagram{ip->tos,
		                  ntohs(udp->source),
		                  ntohs(udp->dest),
		                  ReceiveTime(message),
		                  packet.substr(payloadAt, size_t(size) - payloadAt),
		                  AddressText(ip->saddr),
		                  AddressText(ip->daddr)};
		if (matches(datagram))
			return datagram;
	}
	return std::nullopt;
}

std::optional<UdpCapture::Datagram> UdpCapture::nextFrom(int sourcePort, std::chrono::milliseconds timeout,
                                                         int maxPackets)
{
	return next([sourcePort](const Datagram &datagram) { return datagram.sourcePort == sourcePort; }, timeout,
	            maxPackets);
}
