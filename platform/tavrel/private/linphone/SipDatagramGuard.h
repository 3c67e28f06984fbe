// What the SDK takes from one UDP datagram on its SIP port, decided before the stack's parser sees it.
//
// Over UDP a datagram is one whole message. The stack's parser treats its input as a stream: a datagram that
// ends before its headers or its Content-Length makes it wait for the rest, and it then swallows every later
// datagram from that sender. A caller name over about 1 kB crashed it (it cuts the name when it writes the
// address out, and the cut text no longer reads back), and an address of a few kB stalled it for seconds.
// So a datagram is passed only when it is a whole message of sane size, anything after its body is cut, a
// request it refuses gets the standard answer (513 too large, 400 incomplete), and a response is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class SipDatagramGuard {
public:
	// Longest start line or header (folded lines counted together) that is passed. The stack's address parser
	// grows much faster than the length of what it reads; every header the program meets is far shorter.
	static constexpr std::size_t kMaxLine = 1024;
	// Longest user and host part of a SIP URI (from the scheme to the first ';', '>', '?' or ','): reading a
	// 1000-byte one takes the stack about a second, a 256-byte one some 50 ms.
	static constexpr std::size_t kMaxUri = 256;

	enum class Action {
		Pass,   // hand the first `length` bytes to the stack
		Answer, // give the stack nothing, send `response` back to the sender
		Drop,   // give the stack nothing
	};
	struct Verdict {
		Action action = Action::Pass;
		std::size_t length = 0;
		std::string response;
		std::string reason; // why it was not passed whole, for the log
	};

	static Verdict Check(std::string_view datagram);

	// The answer to a request, from its Via, From, To, Call-ID and CSeq; empty when the request lacks one of
	// them or is an ACK (never answered).
	static std::string Response(std::string_view headers, int code, std::string_view phrase);
};
