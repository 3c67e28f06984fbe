/*
 * Keeps three collections under one mutex: asked addresses in a first-in-first-out deque with a
 * set that refuses duplicates, failed watches in a retry map with a time-ordered set of the due
 * ones, and started watches in an unanswered map holding when each stops counting. Due drains the
 * asked queue first and then the due retries, bounded by RoomLocked and held back by m_nextStart.
 * Answered, Failed and Succeeded report back what the server did, and NextDue tells the SDK thread
 * when Due next has work. Every public method takes m_mutex, and the Locked helpers expect it
 * already held.
 */
#include "SubscriptionPlan.h"

#include <algorithm>
#include <functional>

bool SubscriptionPlan::Ask(const std::string &uri)
{
	std::lock_guard lock(m_mutex);
	// Read before the insert, so the result is true only when the queue was empty on entry,
	// whether or not uri was new.
	const bool first = m_asked.empty();
	if (m_askedSet.insert(uri).second)
		m_asked.push_back(uri);
	return first;
}

size_t SubscriptionPlan::RoomLocked(Clock::time_point now)
{
	// Lapsed entries are dropped first so they free room. With kMostUnanswered 30 and
	// kStartsPerTick 5: 0 unanswered gives 5, 28 gives min(5, 2) = 2, and 30 or more gives 0.
	std::erase_if(m_unanswered, [&](const auto &entry) { return entry.second <= now; });
	return m_unanswered.size() < kMostUnanswered ? std::min(kStartsPerTick, kMostUnanswered - m_unanswered.size()) : 0;
}

std::vector<std::string> SubscriptionPlan::Due(Clock::time_point now)
{
	std::lock_guard lock(m_mutex);
	std::vector<std::string> due;
	// The pace gate holds back retries as well as asked addresses.
	if (now < m_nextStart)
		return due;
	const size_t room = RoomLocked(now);
	while (!m_asked.empty() && due.size() < room) {
		due.push_back(std::move(m_asked.front()));
		m_asked.pop_front();
		// The deque's element was moved from, so the set and m_givenAsked are keyed by the moved
		// copy in due.back().
		m_askedSet.erase(due.back());
		m_givenAsked.insert(due.back());
		// Asked again: the retry it waited for is this start.
		if (auto it = m_retries.find(due.back()); it != m_retries.end())
			DropRetryLocked(it->first, it->second);
	}
	while (due.size() < room && !m_retryOrder.empty() && m_retryOrder.begin()->first <= now) {
		// Copied, because DropRetryLocked erases the set element a reference would point into;
		// that erase also lets the loop reach the next soonest retry.
		const std::string uri = m_retryOrder.begin()->second;
		// The entry exists, since only Failed puts an address into m_retryOrder.
		DropRetryLocked(uri, m_retries[uri]);
		due.push_back(uri);
	}
	// The pace advances only when something started, so an empty tick does not push the next start
	// back.
	if (!due.empty())
		m_nextStart = now + kPace;
	for (const std::string &uri : due)
		m_unanswered[uri] = now + kAnswerWait;
	return due;
}

void SubscriptionPlan::DropRetryLocked(const std::string &uri, Retry &retry)
{
	if (retry.due)
		m_retryOrder.erase({*retry.due, uri});
	retry.due.reset();
}

bool SubscriptionPlan::TakeAsked(const std::string &uri)
{
	std::lock_guard lock(m_mutex);
	return m_givenAsked.erase(uri) > 0;
}

void SubscriptionPlan::Answered(const std::string &uri)
{
	std::lock_guard lock(m_mutex);
	m_unanswered.erase(uri);
}

std::vector<std::string> SubscriptionPlan::Unanswered() const
{
	std::lock_guard lock(m_mutex);
	std::vector<std::string> uris;
	uris.reserve(m_unanswered.size());
	for (const auto &[uri, until] : m_unanswered)
		uris.push_back(uri);
	return uris;
}

void SubscriptionPlan::Failed(const std::string &uri, Clock::time_point now)
{
	std::lock_guard lock(m_mutex);
	// The first failure creates the entry with zero failures, so the back-off below starts at 1.
	Retry &retry = m_retries[uri];
	DropRetryLocked(uri, retry);
	++retry.failures;
	retry.due = now + BackOff(uri, retry.failures);
	m_retryOrder.emplace(*retry.due, uri);
}

void SubscriptionPlan::Succeeded(const std::string &uri)
{
	std::lock_guard lock(m_mutex);
	if (auto it = m_retries.find(uri); it != m_retries.end()) {
		DropRetryLocked(uri, it->second);
		m_retries.erase(it);
	}
}

std::optional<SubscriptionPlan::Clock::time_point> SubscriptionPlan::NextDue(Clock::time_point now) const
{
	std::lock_guard lock(m_mutex);
	std::optional<Clock::time_point> next;
	if (!m_retryOrder.empty())
		next = m_retryOrder.begin()->first;
	// Nothing asked and no retry due yet: the earliest retry, or nullopt when there is none, is
	// the answer.
	if (m_asked.empty() && !(next && *next <= now))
		return next;
	// Something waits to start: at the next pace step, or once an unanswered one stops counting.
	Clock::time_point start = std::max(now, m_nextStart);
	size_t counting = 0;
	std::optional<Clock::time_point> firstLapse;
	// Counts only the entries still counting at start. With 30 counting and the earliest lapsing
	// 0.4 s after start, start moves to that lapse.
	for (const auto &[uri, until] : m_unanswered)
		if (until > start) {
			++counting;
			if (!firstLapse || until < *firstLapse)
				firstLapse = until;
		}
	if (counting >= kMostUnanswered && firstLapse)
		start = *firstLapse;
	return start;
}

void SubscriptionPlan::Clear()
{
	std::lock_guard lock(m_mutex);
	m_asked.clear();
	m_askedSet.clear();
	m_retries.clear();
	m_retryOrder.clear();
	m_unanswered.clear();
	m_givenAsked.clear();
	// Reset so the next Due is not held back by the old pace.
	m_nextStart = {};
}

SubscriptionPlan::Clock::duration SubscriptionPlan::BackOff(const std::string &uri, int failures)
{
	Clock::duration wait = kFirstRetry;
	// Failures 1, 2, 3, 4 and 5 give 120, 240, 480, 960 and 1920 s, and the loop stops there. A
	// hash remainder of 500 then adds 1920/4·500/1000 = 240 s, for 2160 s.
	for (int i = 1; i < failures && wait < kLongestRetry; ++i)
		wait *= 2;
	wait = std::min<Clock::duration>(wait, kLongestRetry);
	// Up to a quarter more, the same for the same address.
	const auto spread = std::hash<std::string>{}(uri) % 1000;
	return wait + wait / 4 * spread / 1000;
}
