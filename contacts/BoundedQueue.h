// BoundedQueue: a first-in first-out queue that holds at most its capacity. What others send faster than the user
// answers (subscription requests, messages from new senders) waits here; beyond the capacity the caller refuses
// it, so a flood costs a fixed amount of memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

template <typename T> class BoundedQueue {
public:
	explicit BoundedQueue(size_t capacity) : m_capacity(capacity) {}

	size_t Capacity() const { return m_capacity; }
	size_t Size() const { return m_items.size(); }
	bool Empty() const { return m_items.empty(); }
	bool Full() const { return m_items.size() >= m_capacity; }

	// False when full: the item is then left with the caller, untouched.
	bool TryPush(T &&item)
	{
		if (Full())
			return false;
		m_items.push_back(std::move(item));
		return true;
	}
	// The oldest item, left in place; null when empty.
	const T *Front() const { return m_items.empty() ? nullptr : &m_items.front(); }
	// The oldest item, taken out; none when empty.
	std::optional<T> Pop()
	{
		if (m_items.empty())
			return std::nullopt;
		std::optional<T> front(std::move(m_items.front()));
		m_items.pop_front();
		return front;
	}
	// Every item that matches, taken out in their order; the rest keep theirs.
	template <typename Match> std::vector<T> TakeAll(Match match)
	{
		std::vector<T> taken;
		for (auto it = m_items.begin(); it != m_items.end();) {
			if (match(std::as_const(*it))) {
				taken.push_back(std::move(*it));
				it = m_items.erase(it);
			} else {
				++it;
			}
		}
		return taken;
	}
	template <typename Match> bool Any(Match match) const { return std::any_of(m_items.begin(), m_items.end(), match); }
	void Clear() { m_items.clear(); }

private:
	size_t m_capacity;
	std::deque<T> m_items;
};
