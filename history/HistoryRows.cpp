/*
 * Each history row is kept as a fixed record of an offset, two lengths and a call type, with its
 * time and number texts appended back to back to one shared string. Time and Number slice views
 * out of that string using the record's offset and lengths.
 */
#include "history/HistoryRows.h"

#include <algorithm>

namespace {

constexpr size_t kLongestText = 0xFFFF;

// Cutting to 65535 bytes keeps each length within the record's 16-bit fields.
std::string_view Cut(std::string_view text) { return text.substr(0, std::min(text.size(), kLongestText)); }

} // namespace

size_t HistoryRows::Add(std::string_view time, std::string_view number, int callType)
{
	time = Cut(time);
	number = Cut(number);
	m_rows.push_back({std::uint32_t(m_texts.size()), std::uint16_t(time.size()), std::uint16_t(number.size()),
	                  std::int32_t(callType)});
	m_texts.append(time);
	m_texts.append(number);
	return m_rows.size() - 1;
}

void HistoryRows::Reserve(size_t rows, size_t textBytes)
{
	m_rows.reserve(m_rows.size() + rows);
	m_texts.reserve(m_texts.size() + rows * textBytes);
}

std::string_view HistoryRows::Time(size_t index) const
{
	const Row &row = m_rows[index];
	return std::string_view(m_texts).substr(row.at, row.timeLength);
}

std::string_view HistoryRows::Number(size_t index) const
{
	const Row &row = m_rows[index];
	return std::string_view(m_texts).substr(row.at + row.timeLength, row.numberLength);
}

void HistoryRows::Clear()
{
	// Swapping with empty containers frees their memory, which clear() alone would keep.
	std::vector<Row>().swap(m_rows);
	std::string().swap(m_texts);
}
