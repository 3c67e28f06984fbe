// SubscriptionPlan: which presence subscriptions the SDK thread starts, and when. The program asks for a watch
// from its window thread without waiting; the SDK thread takes the asked addresses a few at a time, at a pace
// kept by the clock and with a bounded number still waiting for the server's answer. A whole contact list must
// not leave as one burst: the stack reads one datagram per turn of its loop, so a burst of answers waits in the
// socket (or overflows it) and the stack sends the SUBSCRIBEs again. A watch that failed (404, 403, no answer) is
// tried again after a back-off that doubles with each failure instead of at the stack's fixed period. No
// liblinphone here: the back end says what happened.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class SubscriptionPlan {
public:
	using Clock = std::chrono::steady_clock;
	// 100 a second: a registrar that challenges and answers each of them keeps up, so none is sent again. Each
	// watch's transaction stays in the stack's memory until 5 s after its answer, and the heap they all held
	// stays behind in pieces between what lives on; at 200 a second a list of 1 000 had nearly every one alive at
	// once and the program stayed 7 MB larger for good. A list of 1 000 still leaves in 10 s.
	static constexpr size_t kStartsPerTick = 5;
	static constexpr std::chrono::milliseconds kPace{50};
	// At most this many started and not answered yet; one unanswered for kAnswerWait no longer counts (a peer
	// that has not decided yet answers 200 and stays silent).
	static constexpr size_t kMostUnanswered = 30;
	static constexpr std::chrono::seconds kAnswerWait{1};
	static constexpr std::chrono::seconds kFirstRetry{120};
	static constexpr std::chrono::seconds kLongestRetry{1920};

	// From any thread. An address already waiting is not queued twice; one waiting for its retry is started with
	// the next asked ones (the user or the contact just acted). True when no other asked address waited: only
	// then must the SDK thread be woken (while some wait, its loop already wakes at the pace), so a whole list
	// asked at once wakes it once.
	bool Ask(const std::string &uri);
	// On the SDK thread: the addresses to start now, asked ones first and then the failed ones whose retry is
	// due; at most kStartsPerTick of them once per kPace, and only while fewer than kMostUnanswered wait for an
	// answer. Each one given counts as unanswered until Answered or kAnswerWait.
	std::vector<std::string> Due(Clock::time_point now);
	// Whether uri was last given by Due because the program asked for it (not as a retry); forgets it.
	bool TakeAsked(const std::string &uri);
	// The server answered the watch of uri (it runs, or it failed).
	void Answered(const std::string &uri);
	// The started watches still waiting for an answer.
	std::vector<std::string> Unanswered() const;
	// The watch of uri failed now: it is tried again after its back-off.
	void Failed(const std::string &uri, Clock::time_point now);
	// The watch of uri runs: its next failure starts the back-off again from the shortest one.
	void Succeeded(const std::string &uri);
	// When Due has something next (the next pace step, or when an unanswered one stops counting, while asked
	// addresses wait; else the earliest retry); nullopt for nothing.
	std::optional<Clock::time_point> NextDue(Clock::time_point now) const;
	void Clear();

	// The wait after the given number of failures in a row (1 or more): kFirstRetry doubled for each further
	// one, at most kLongestRetry, then spread by up to a quarter by the address so that the contacts of one
	// list do not come back at the same moment.
	static Clock::duration BackOff(const std::string &uri, int failures);

private:
	struct Retry {
		int failures = 0;
		std::optional<Clock::time_point> due; // set while the watch is down
	};

	mutable std::mutex m_mutex;
	std::deque<std::string> m_asked;
	std::unordered_set<std::string> m_askedSet;
	std::unordered_map<std::string, Retry> m_retries;
	std::set<std::pair<Clock::time_point, std::string>> m_retryOrder; // the due ones of m_retries, soonest first
	std::unordered_map<std::string, Clock::time_point> m_unanswered;  // -> when it stops counting
	Clock::time_point m_nextStart{};
	std::unordered_set<std::string> m_givenAsked; // given by Due from m_asked, until TakeAsked

	// Under m_mutex: forgets unanswered ones past their wait; how many more may start now.
	size_t RoomLocked(Clock::time_point now);
	// Under m_mutex: the retry waits no more (taken off m_retryOrder).
	void DropRetryLocked(const std::string &uri, Retry &retry);
};
