// Puts SipDatagramGuard in front of the stack's UDP SIP socket. The stack reads every datagram through
// bctbx_recvfrom; this file defines that function, so the program's definition is the one the stack calls: it
// reads the datagram from the real function, and hands the stack only what the guard passes. A refused
// datagram reaches the stack as a bare CRLF (a keep-alive, which it ignores), so the stack sees no read error.
//
// This is the only place before the stack's parser: the stalls and the swallowed datagrams happen in it, and
// the stack offers no hook there. The core keeps its own socket, port and addresses (a relay in front of it
// would put another port in every Via and Contact).
#pragma once

#include <cstddef>

class SipReceiveFilter {
public:
	// Guards UDP sockets bound to this port (the core's SIP port) until Unwatch.
	static void Watch(int port);
	static void Unwatch(int port);
	// Whether the stack's reads pass through this file (the executable exports the function).
	static bool Active();
	// Datagrams refused so far, in the whole process.
	static int Refused();
	// Whether a datagram this large came since the last call. Parsing one (a thousand headers) takes tens of MB
	// that the allocator keeps after the stack freed them: the SDK thread hands them back to the system.
	static constexpr size_t kLargeDatagram = 16384;
	static bool TakeLargeDatagramSeen();
};
