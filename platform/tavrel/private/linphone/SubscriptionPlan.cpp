#include "SubscriptionPlan.h"

#include <algorithm>
#include <functional>

void SubscriptionPlan::Ask(const std::string &uri)
{
	std::lock_guard lock(m_mutex);
	if (m_askedSet.insert(uri).second)
		m_asked.push_back(uri);
}

std::vector<std::string> SubscriptionPlan::Due(Clock::time_point now)
{
	std::lock_guard lock(m_mutex);
	std::vector<std::string> due;
	while (!m_asked.empty() && due.size() < kStartsPerTick) {
		due.push_back(std::move(m_asked.front()));
		m_asked.pop_front();
		m_askedSet.erase(due.back());
		// Asked again: the retry it waited for is this start.
		if (auto it = m_retries.find(due.back()); it != m_retries.end())
			it->second.due.reset();
	}
	for (auto &[uri, retry] : m_retries)
		if (due.size() < kStartsPerTick && retry.due && *retry.due <= now) {
			retry.due.reset();
			due.push_back(uri);
		}
	return due;
}

void SubscriptionPlan::Failed(const std::string &uri, Clock::time_point now)
{
	std::lock_guard lock(m_mutex);
	Retry &retry = m_retries[uri];
	++retry.failures;
	retry.due = now + BackOff(uri, retry.failures);
}

void SubscriptionPlan::Succeeded(const std::string &uri)
{
	std::lock_guard lock(m_mutex);
	m_retries.erase(uri);
}

std::optional<SubscriptionPlan::Clock::time_point> SubscriptionPlan::NextDue(Clock::time_point now) const
{
	std::lock_guard lock(m_mutex);
	if (!m_asked.empty())
		return now;
	std::optional<Clock::time_point> next;
	for (const auto &[uri, retry] : m_retries)
		if (retry.due && (!next || *retry.due < *next))
			next = retry.due;
	return next;
}

void SubscriptionPlan::Clear()
{
	std::lock_guard lock(m_mutex);
	m_asked.clear();
	m_askedSet.clear();
	m_retries.clear();
}

SubscriptionPlan::Clock::duration SubscriptionPlan::BackOff(const std::string &uri, int failures)
{
	Clock::duration wait = kFirstRetry;
	for (int i = 1; i < failures && wait < kLongestRetry; ++i)
		wait *= 2;
	wait = std::min<Clock::duration>(wait, kLongestRetry);
	// Up to a quarter more, the same for the same address.
	const auto spread = std::hash<std::string>{}(uri) % 1000;
	return wait + wait / 4 * spread / 1000;
}
