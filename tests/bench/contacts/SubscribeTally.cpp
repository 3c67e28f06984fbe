/*
 * Sorts captured SIP SUBSCRIBE requests and their final answers into counts, keyed by Call-ID and
 * CSeq. Request and Answer share the record of first sendings under one mutex, so each answer is
 * timed from the first copy of its request. counts() copies that state and derives delay figures
 * from sorted copies. Answers to requests never captured still count per code but get no delay.
 */
#include "SubscribeTally.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string lower(std::string s)
{
	for (char &c : s)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	return s;
}

std::string trim(const std::string &s)
{
	const auto first = s.find_first_not_of(" \t");
	if (first == std::string::npos)
		return "";
	// Carriage returns are stripped only at the end, where a header line's CR can remain.
	const auto last = s.find_last_not_of(" \t\r");
	return s.substr(first, last - first + 1);
}

} // namespace

std::string SubscribeTally::Header(const std::string &text, const std::string &name, const std::string &compact)
{
	const std::string wanted = lower(name), wantedCompact = lower(compact);
	// Scanning starts after the first CRLF, so the start line is never read as a header, and it
	// stops at the empty line before any body.
	size_t pos = text.find("\r\n");
	while (pos != std::string::npos) {
		const size_t start = pos + 2;
		const size_t end = text.find("\r\n", start);
		if (end == start || end == std::string::npos)
			break; // the end of the headers
		const std::string line = text.substr(start, end - start);
		const size_t colon = line.find(':');
		if (colon != std::string::npos) {
			const std::string key = lower(trim(line.substr(0, colon)));
			if (key == wanted || (!wantedCompact.empty() && key == wantedCompact))
				return trim(line.substr(colon + 1));
		}
		pos = end;
	}
	return "";
}

void SubscribeTally::Request(const std::string &text, Time sent)
{
	const std::string callId = Header(text, "Call-ID", "i");
	const std::string cseq = Header(text, "CSeq");
	const std::string to = Header(text, "To", "t");
	// The URI runs from byte 10, just past "SUBSCRIBE ", to the next space; with no space it is
	// empty.
	const size_t uriEnd = text.find(' ', 10);
	const std::string uri = text.substr(10, uriEnd == std::string::npos ? 0 : uriEnd - 10);
	std::lock_guard lock(m_mutex);
	++m_counts.total;
	m_uris.insert(uri);
	m_counts.contacts = long(m_uris.size());
	const auto key = std::make_pair(callId, cseq);
	// A repeated Call-ID and CSeq pair is a retransmission, a new Call-ID is a fresh request, and
	// a new CSeq in a known call is in-dialog if To carries a tag, otherwise a resend after a
	// challenge.
	if (const auto [it, first] = m_seen.emplace(key, sent); !first) {
		++m_counts.retransmits;
		m_resendMs.push_back(std::chrono::duration<double, std::milli>(sent - it->second).count());
		if (m_answered.count(key))
			++m_counts.resentAfterAnswer;
	} else if (m_dialogs.insert(callId).second) {
		++m_counts.fresh;
		if (!Header(text, "Proxy-Authorization").empty() || !Header(text, "Authorization").empty())
			++m_counts.withCredentials;
	} else if (lower(to).find(";tag=") != std::string::npos)
		++m_counts.inDialog;
	else
		++m_counts.challenged;
}

void SubscribeTally::Answer(const std::string &text, Time sent)
{
	if (text.compare(0, 8, "SIP/2.0 ") != 0)
		return;
	const std::string cseq = Header(text, "CSeq");
	if (cseq.find("SUBSCRIBE") == std::string::npos)
		return;
	const int code = std::atoi(text.c_str() + 8);
	// Provisional answers below 200 are skipped.
	if (code < 200)
		return;
	const auto key = std::make_pair(Header(text, "Call-ID", "i"), cseq);
	std::lock_guard lock(m_mutex);
	++m_counts.answers[code];
	// Only the first final answer to a request is timed.
	if (const auto it = m_seen.find(key); it != m_seen.end() && m_answered.insert(key).second)
		m_answerMs.push_back(std::chrono::duration<double, std::milli>(sent - it->second).count());
}

SubscribeTally::Counts SubscribeTally::counts() const
{
	std::lock_guard lock(m_mutex);
	Counts counts = m_counts;
	std::vector<double> ms = m_answerMs;
	if (!ms.empty()) {
		std::sort(ms.begin(), ms.end());
		// For an even count this takes the upper middle: with 4 delays, index 2.
		counts.answerMedianMs = ms[ms.size() / 2];
		counts.answerMaxMs = ms.back();
	}
	std::vector<double> resend = m_resendMs;
	if (!resend.empty()) {
		std::sort(resend.begin(), resend.end());
		counts.resendMedianMs = resend[resend.size() / 2];
	}
	return counts;
}
