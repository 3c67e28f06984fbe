/*
 * Defines the process's bctbx_recvfrom so that reads on UDP sockets bound to a watched port pass
 * through SipDatagramGuard, while the next definition, found with RTLD_NEXT, does the reading. The
 * first read or peek on such a socket fetches one datagram into g_pending. A peek copies it out
 * again; the next plain read copies it and removes the entry. Watch and Unwatch edit g_ports, and
 * g_watched lets reads skip the lock and the socket queries while nothing is watched.
 */
#include "SipReceiveFilter.h"

#include "ReferOrder.h"
#include "SipDatagramGuard.h"
#include "StackSleep.h"

#include <bctoolbox/logging.h>
#include <bctoolbox/port.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" ssize_t bctbx_recvfrom(bctbx_socket_t socket, void *buffer, size_t length, int flags,
                                  struct sockaddr *address, socklen_t *addressLength);

namespace {

using RecvFrom = ssize_t (*)(bctbx_socket_t, void *, size_t, int, struct sockaddr *, socklen_t *);

RecvFrom realRecvFrom()
{
	// Looked up once; null when no later object defines the function, and the wrapper then fails
	// every read with ENOSYS.
	static const RecvFrom real = reinterpret_cast<RecvFrom>(dlsym(RTLD_NEXT, "bctbx_recvfrom"));
	return real;
}

// The datagram at the head of a guarded socket: read from the kernel at the first peek, so the peek and the
// read that follows it see the same (filtered) bytes.
struct Pending {
	std::string data;
	sockaddr_storage from{};
	socklen_t fromLength = 0;
};

std::mutex g_mutex;
std::vector<int> g_ports;         // under g_mutex
std::map<int, Pending> g_pending; // by socket, under g_mutex
std::atomic<int> g_watched{0};
std::atomic<int> g_refused{0};
std::atomic<bool> g_largeSeen{false};

// 0 for a socket that is not UDP, that cannot be queried, or that is neither IPv4 nor IPv6; Watch
// ignores ports of 0 or less, so 0 never matches.
int boundUdpPort(int socket)
{
	int type = 0;
	socklen_t typeLength = sizeof type;
	if (getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM)
		return 0;
	sockaddr_storage local{};
	socklen_t localLength = sizeof local;
	if (getsockname(socket, reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
		return 0;
	if (local.ss_family == AF_INET)
		return ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port);
	if (local.ss_family == AF_INET6)
		return ntohs(reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port);
	return 0;
}

std::string sender(const sockaddr_storage &from)
{
	char host[INET6_ADDRSTRLEN] = "?";
	int port = 0;
	if (from.ss_family == AF_INET) {
		auto *in = reinterpret_cast<const sockaddr_in *>(&from);
		inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
		port = ntohs(in->sin_port);
	} else if (from.ss_family == AF_INET6) {
		auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&from);
		inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
		port = ntohs(in6->sin6_port);
	}
	return std::string(host) + ":" + std::to_string(port);
}

// Reads one datagram and keeps what the guard lets through; false with errno set when nothing could be read.
bool fetch(int socket, int flags, Pending &pending)
{
	// At least as large as any UDP payload, so no datagram is cut when read; thread_local gives
	// each reading thread its own buffer.
	static thread_local std::vector<char> buffer(65536);
	pending.fromLength = sizeof pending.from;
	// MSG_PEEK is cleared, so the kernel's datagram is consumed even by a peek; later peeks are
	// served from g_pending.
	const ssize_t n = realRecvFrom()(socket, buffer.data(), buffer.size(), flags & ~MSG_PEEK,
	                                 reinterpret_cast<sockaddr *>(&pending.from), &pending.fromLength);
	if (n < 0)
		return false;
	const std::string_view datagram(buffer.data(), size_t(n));
	if (size_t(n) >= SipReceiveFilter::kLargeDatagram)
		g_largeSeen = true;
	const SipDatagramGuard::Verdict verdict = SipDatagramGuard::Check(datagram);
	if (verdict.action == SipDatagramGuard::Action::Pass) {
		if (ReferOrder::HoldBack(datagram.substr(0, verdict.length))) {
			bctbx_log("tavrel", BCTBX_LOG_MESSAGE,
			          "Held back a NOTIFY from %s that came ahead of the answer to our REFER",
			          sender(pending.from).c_str());
			// A held-back NOTIFY reaches the stack as a keep-alive, like a refused datagram, but
			// is not counted in g_refused.
			pending.data = "\r\n";
			return true;
		}
		pending.data.assign(datagram.substr(0, verdict.length));
		return true;
	}
	++g_refused;
	bctbx_log("tavrel", BCTBX_LOG_WARNING, "Refused a SIP datagram of %zd bytes from %s (%s)%s", n,
	          sender(pending.from).c_str(), verdict.reason.c_str(),
	          verdict.action == SipDatagramGuard::Action::Answer ? ", answered" : "");
	// The answer goes back through the same socket to the sender; MSG_DONTWAIT keeps the reading
	// thread from blocking on it, and its result is not checked.
	if (verdict.action == SipDatagramGuard::Action::Answer)
		::sendto(socket, verdict.response.data(), verdict.response.size(), MSG_DONTWAIT,
		         reinterpret_cast<sockaddr *>(&pending.from), pending.fromLength);
	pending.data = "\r\n";
	return true;
}

} // namespace

extern "C" ssize_t bctbx_recvfrom(bctbx_socket_t socket, void *buffer, size_t length, int flags,
                                  struct sockaddr *address, socklen_t *addressLength)
{
	const RecvFrom real = realRecvFrom();
	if (!real) {
		errno = ENOSYS;
		return -1;
	}
	// Whatever the stack makes of what came in, the core is iterated right after.
	StackSleep::EndCurrent();
	if (g_watched.load() == 0)
		return real(socket, buffer, length, flags, address, addressLength);
	const int port = boundUdpPort(socket);
	std::lock_guard lock(g_mutex);
	if (port == 0 || std::find(g_ports.begin(), g_ports.end(), port) == g_ports.end()) {
		// A socket number that once belonged to a watched port may have been closed and reused;
		// its stale datagram must not be handed out.
		g_pending.erase(socket); // a socket number reused since
		return real(socket, buffer, length, flags, address, addressLength);
	}
	auto it = g_pending.find(socket);
	if (it == g_pending.end()) {
		Pending pending;
		// Nothing is stored on failure, and errno comes from the real read (EAGAIN on a
		// non-blocking socket), so the next call reads again.
		if (!fetch(socket, flags, pending))
			return -1;
		it = g_pending.emplace(socket, std::move(pending)).first;
	}
	const Pending &pending = it->second;
	// A buffer shorter than the kept bytes gets only its length; on a plain read the rest is
	// dropped with the entry, as for a truncated UDP read.
	const size_t copied = std::min(length, pending.data.size());
	std::memcpy(buffer, pending.data.data(), copied);
	if (address && addressLength) {
		// Copies no more than the caller's address buffer holds, then reports the full address
		// length, as recvfrom does.
		std::memcpy(address, &pending.from, std::min<size_t>(*addressLength, pending.fromLength));
		*addressLength = pending.fromLength;
	}
	if (!(flags & MSG_PEEK))
		g_pending.erase(it);
	return ssize_t(copied);
}

void SipReceiveFilter::Watch(int port)
{
	if (port <= 0)
		return;
	std::lock_guard lock(g_mutex);
	g_ports.push_back(port);
	// One count per Watch call: a port watched twice stays guarded until it is unwatched twice.
	++g_watched;
}

void SipReceiveFilter::Unwatch(int port)
{
	std::lock_guard lock(g_mutex);
	if (auto it = std::find(g_ports.begin(), g_ports.end(), port); it != g_ports.end()) {
		g_ports.erase(it);
		--g_watched;
	}
	// With no port left, datagrams already fetched but not yet read are dropped too.
	if (g_ports.empty())
		g_pending.clear();
}

bool SipReceiveFilter::Active()
{
	// True only when the global lookup resolves to this file's definition and a next definition
	// exists to read through.
	return realRecvFrom() && dlsym(RTLD_DEFAULT, "bctbx_recvfrom") == reinterpret_cast<void *>(&bctbx_recvfrom);
}

int SipReceiveFilter::Refused() { return g_refused.load(); }

// The exchange clears the flag, so each run of large datagrams is reported once.
bool SipReceiveFilter::TakeLargeDatagramSeen() { return g_largeSeen.exchange(false); }
