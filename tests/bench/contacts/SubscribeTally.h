// SubscribeTally: what the SUBSCRIBEs a program sent were, read from their text. A request is one of
//   new          the first of its dialog (a Call-ID not seen before),
//   challenged   the same request sent again with credentials after the server's challenge (same Call-ID, next
//                CSeq, still no To tag),
//   retransmit   the same Call-ID and CSeq again (the stack's own resend when no answer came in time),
//   in dialog    a refresh or un-SUBSCRIBE (a To tag),
// and the server's answers to them are counted by code.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class SubscribeTally {
public:
	struct Counts {
		long total = 0, fresh = 0, withCredentials = 0, challenged = 0, retransmits = 0, inDialog = 0;
		std::map<int, long> answers; // final answer code -> count (provisional ones left out)
		long contacts = 0;           // distinct request URIs
		// From a request's first sending to the server's first final answer to it, in ms: median and largest.
		double answerMedianMs = 0, answerMaxMs = 0;
		// Resends of a request the server had already answered, and the median time from its first sending.
		long resentAfterAnswer = 0;
		double resendMedianMs = 0;
	};
	using Time = std::chrono::system_clock::time_point;

	// A SUBSCRIBE the program sent.
	void Request(const std::string &text, Time sent);
	// An answer the server sent to the program (any SIP response; only those to SUBSCRIBE count).
	void Answer(const std::string &text, Time sent);
	Counts counts() const;

	// The value of the first header of that name (or its compact form), trimmed; empty when absent.
	static std::string Header(const std::string &text, const std::string &name, const std::string &compact = "");

private:
	mutable std::mutex m_mutex;
	Counts m_counts;
	std::map<std::pair<std::string, std::string>, Time> m_seen; // (Call-ID, CSeq) -> first sent
	std::set<std::pair<std::string, std::string>> m_answered;
	std::vector<double> m_answerMs, m_resendMs;
	std::set<std::string> m_dialogs; // Call-IDs
	std::set<std::string> m_uris;
};
