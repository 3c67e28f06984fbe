/*
 * Captures UDP datagrams on loopback while a call runs, on a thread the constructor starts, into a
 * vector that the query methods filter under a shared mutex. Datagrams to or from the SIP server's
 * port keep their payload, so REGISTER requests and SDP bodies can be read back. All others keep
 * only their time, addresses, ports and TOS, which is enough to judge RTP pacing. The destructor
 * sets the stop flag and joins the thread, and the loop checks that flag between calls to next,
 * each given 100 ms.
 */
#include "rig/CallCapture.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// The value of an SDP line "<prefix>...": the last word ("c=IN IP4 a" -> a, "o=u 1 2 IN IP4 a" -> a).
std::string LastWordOf(const std::string &body, const std::string &prefix)
{
	std::istringstream lines(body);
	for (std::string line; std::getline(lines, line);) {
		// SIP lines end in CRLF, so the CR is stripped to keep it out of the returned word.
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		// This is a starts-with test, and only the first matching line counts, so a session-level
		// c= wins over any media-level c= after it.
		if (line.rfind(prefix, 0) == 0)
			return line.substr(line.rfind(' ') + 1);
	}
	return "";
}

int AudioPortOf(const std::string &body)
{
	const size_t at = body.find("m=audio ");
	// The +8 skips "m=audio ", and atoi stops at the next space: "m=audio 40000 RTP/AVP 0" gives
	// 40000. The result is 0 when there is no audio line.
	return at == std::string::npos ? 0 : std::atoi(body.c_str() + at + 8);
}

} // namespace

std::string CallCapture::Pacing::describe() const
{
	std::ostringstream out;
	out << packets << " packets, longest gap " << longestGapMs << " ms, median " << medianGapMs << " ms";
	return out.str();
}

CallCapture::CallCapture(int serverPort) : m_serverPort(serverPort)
{
	// When the capture fails to open, no thread is started and the destructor's join is skipped.
	if (m_capture.open())
		m_thread = std::thread([this] { run(); });
}

CallCapture::~CallCapture()
{
	m_stop = true;
	if (m_thread.joinable())
		m_thread.join();
}

void CallCapture::run()
{
	while (!m_stop) {
		m_capture.next(
		    [this](const UdpCapture::Datagram &d) {
			    const bool sip = d.sourcePort == m_serverPort || d.destinationPort == m_serverPort;
			    std::lock_guard lock(m_mutex);
			    // Non-SIP payloads are dropped, so a long RTP stream costs only a small record per
			    // packet.
			    m_seen.push_back({d.received, d.sourceAddress, d.destinationAddress, d.sourcePort, d.destinationPort,
			                      d.tos, sip ? d.payload : std::string()});
			    return false;
		    },
		    std::chrono::milliseconds(100), 1 << 30);
	}
}

std::optional<CallCapture::Endpoint> CallCapture::registeredFrom(const std::string &user, int sourcePort) const
{
	std::lock_guard lock(m_mutex);
	for (const Seen &s : m_seen)
		if (s.destinationPort == m_serverPort && s.sourcePort == sourcePort && s.payload.rfind("REGISTER ", 0) == 0 &&
		    s.payload.find("sip:" + user + "@") != std::string::npos)
			return Endpoint{s.sourceAddress, s.sourcePort};
	return std::nullopt;
}

std::vector<CallCapture::Sdp> CallCapture::sdpsFrom(const Endpoint &sip) const
{
	std::vector<Sdp> sdps;
	std::lock_guard lock(m_mutex);
	for (const Seen &s : m_seen) {
		if (s.destinationPort != m_serverPort || s.sourcePort != sip.port || s.sourceAddress != sip.address)
			continue;
		const size_t bodyAt = s.payload.find("\r\n\r\n");
		// The SDP must begin right after the blank line, so messages with another body or no body
		// are skipped.
		if (bodyAt == std::string::npos || s.payload.find("v=0", bodyAt) != bodyAt + 4)
			continue;
		const std::string body = s.payload.substr(bodyAt + 4);
		sdps.push_back({s.payload.substr(0, s.payload.find("\r\n")), s.payload.substr(0, bodyAt),
		                LastWordOf(body, "c="), LastWordOf(body, "o="), AudioPortOf(body), body});
	}
	return sdps;
}

CallCapture::Pacing CallCapture::pacingFrom(const Endpoint &rtp, Time from, Time to) const
{
	std::vector<Time> times;
	{
		std::lock_guard lock(m_mutex);
		for (const Seen &s : m_seen)
			if (s.sourcePort == rtp.port && s.sourceAddress == rtp.address && s.at >= from && s.at <= to)
				times.push_back(s.at);
	}
	Pacing out;
	out.packets = int(times.size());
	std::vector<double> gaps;
	for (size_t i = 1; i < times.size(); ++i)
		gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
	if (gaps.empty())
		return out;
	const auto longest = std::max_element(gaps.begin(), gaps.end());
	out.longestGapMs = *longest;
	// The gap at index i follows times[i]: times 0, 20 and 60 ms give gaps 20 and 40, so the
	// longest gap starts at 20 ms.
	out.longestGapFrom = times[size_t(longest - gaps.begin())];
	// nth_element reorders gaps, which is why the longest is read first. With an even count it
	// takes the upper middle: 10, 20, 30, 40 gives 30.
	std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
	out.medianGapMs = gaps[gaps.size() / 2];
	return out;
}

std::vector<std::string> CallCapture::destinationsFrom(int sourcePort) const
{
	std::set<std::string> found;
	std::lock_guard lock(m_mutex);
	for (const Seen &s : m_seen)
		if (s.sourcePort == sourcePort)
			found.insert(s.destinationAddress + ":" + std::to_string(s.destinationPort));
	return {found.begin(), found.end()};
}

std::vector<int> CallCapture::tosFrom(const Endpoint &rtp) const
{
	std::vector<int> found;
	std::lock_guard lock(m_mutex);
	// The linear search keeps values in order of first sight, unlike the set above.
	for (const Seen &s : m_seen)
		if (s.sourcePort == rtp.port && s.sourceAddress == rtp.address &&
		    std::find(found.begin(), found.end(), s.tos) == found.end())
			found.push_back(s.tos);
	return found;
}
