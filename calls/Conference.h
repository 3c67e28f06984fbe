// The SDK session ids joined in the conference, in the order they joined. Duplicates are kept.
#pragma once

#include <cstdint>
#include <vector>

class Conference {
public:
	Conference() = default;
	virtual ~Conference() = default;

	// Ids of 0 or less name no call and are ignored.
	void Add(int id);
	// Takes out the first element equal to id, if any.
	void Remove(int id);
	bool Contains(int id) const;
	void Clear() { m_ids.clear(); }
	std::int32_t GetCount() const { return std::int32_t(m_ids.size()); }

private:
	std::vector<std::int32_t> m_ids;
};
