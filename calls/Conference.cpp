/*
 * Stores the ids in a vector and searches it linearly. Add drops ids of 0 or less, and Remove
 * erases only the first match.
 */
#include "calls/Conference.h"

#include <algorithm>

void Conference::Add(int id)
{
	if (id > 0)
		m_ids.push_back(id);
}

void Conference::Remove(int id)
{
	const auto it = std::find(m_ids.begin(), m_ids.end(), id);
	if (it != m_ids.end())
		m_ids.erase(it);
}

bool Conference::Contains(int id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }
