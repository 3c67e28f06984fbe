// SubscriptionPlan: which presence subscriptions the SDK thread starts, and when. The program asks for a watch
// from its window thread without waiting; the SDK thread takes the asked addresses a few at a time (a whole
// contact list must not leave as one burst of SUBSCRIBEs that the server answers late and the stack sends again),
// and a watch that failed (404, 403, no answer) is tried again after a back-off that doubles with each failure
// instead of at the stack's fixed period. No liblinphone here: the back end says what happened.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SubscriptionPlan {
public:
	using Clock = std::chrono::steady_clock;
	// 200 a second: a registrar that challenges and answers each of them keeps up, so none is sent again.
	static constexpr size_t kStartsPerTick = 10;
	static constexpr std::chrono::milliseconds kPace{50};
	static constexpr std::chrono::seconds kFirstRetry{120};
	static constexpr std::chrono::seconds kLongestRetry{1920};

	// From any thread. An address already waiting is not queued twice; one waiting for its retry is started with
	// the next asked ones (the user or the contact just acted).
	void Ask(const std::string &uri);
	// On the SDK thread: the addresses to start now, asked ones first (at most kStartsPerTick of them) and then
	// the failed ones whose retry is due.
	std::vector<std::string> Due(Clock::time_point now);
	// The watch of uri failed now: it is tried again after its back-off.
	void Failed(const std::string &uri, Clock::time_point now);
	// The watch of uri runs: its next failure starts the back-off again from the shortest one.
	void Succeeded(const std::string &uri);
	// When Due has something next: now while asked addresses wait, else the earliest retry; nullopt for nothing.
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
};
