// What a call looks like on the wire, captured on loopback while it runs (UdpCapture on a thread of its own): the
// SIP a user agent exchanged with the server, the SDP in it, and when each of its RTP packets left.
#pragma once

#include "rig/UdpCapture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CallCapture {
public:
	using Time = std::chrono::system_clock::time_point;
	struct Endpoint {
		std::string address;
		int port = 0;
	};
	struct Sdp {
		std::string firstLine;  // of the SIP message that carried it
		std::string head;       // that message's start line and headers
		std::string connection; // c= address
		std::string origin;     // o= address
		int audioPort = 0;      // m=audio
		std::string body;
	};
	struct Pacing {
		int packets = 0;
		double longestGapMs = 0;
		Time longestGapFrom{}; // when the packet before the longest gap left
		double medianGapMs = 0;
		std::string describe() const;
	};

	// serverPort: the SIP server's; every datagram to or from it is kept whole, others only by time and ports.
	explicit CallCapture(int serverPort);
	~CallCapture();
	CallCapture(const CallCapture &) = delete;
	CallCapture &operator=(const CallCapture &) = delete;

	bool open() const { return m_capture.open(); }
	const std::string &why() const { return m_capture.why(); }

	// Where the server saw the first REGISTER for user from the local port come from.
	std::optional<Endpoint> registeredFrom(const std::string &user, int sourcePort) const;
	// Every SDP sent to the server from the endpoint, in order.
	std::vector<Sdp> sdpsFrom(const Endpoint &sip) const;
	// The RTP sent from address:port (where the SDP said) between the two times.
	Pacing pacingFrom(const Endpoint &rtp, Time from, Time to) const;
	// The type-of-service bytes of the datagrams sent from address:port (each value once, in order of first sight).
	std::vector<int> tosFrom(const Endpoint &rtp) const;
	// Destinations of the RTP sent from a port (address:port, each once).
	std::vector<std::string> destinationsFrom(int sourcePort) const;

private:
	struct Seen {
		Time at;
		std::string sourceAddress, destinationAddress;
		int sourcePort, destinationPort;
		int tos;
		std::string payload; // only for SIP
	};
	void run();

	int m_serverPort;
	UdpCapture m_capture;
	std::atomic<bool> m_stop{false};
	mutable std::mutex m_mutex;
	std::vector<Seen> m_seen;
	std::thread m_thread;
};
