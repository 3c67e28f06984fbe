// HistoryRows: the texts of the history list's rows, as the History table holds them (ANSI), in one buffer. A row
// costs its texts and 12 bytes, so a list of a hundred thousand calls stays a few megabytes; the list draws its
// rows from here and makes a HistoryItemData only for a row something asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HistoryRows {
public:
	// The row's index, which stays its own until Clear. Texts longer than 65535 bytes are cut.
	size_t Add(std::string_view time, std::string_view number, int callType);
	// Room for rows more rows of about textBytes each, so a long load grows the buffers once.
	void Reserve(size_t rows, size_t textBytes);
	bool Has(size_t index) const { return index < m_rows.size(); }
	// The History text (the row's key) and the Number text.
	std::string_view Time(size_t index) const;
	std::string_view Number(size_t index) const;
	int CallType(size_t index) const { return m_rows[index].callType; }
	void Clear();

private:
	struct Row {
		std::uint32_t at;
		std::uint16_t timeLength;
		std::uint16_t numberLength;
		std::int32_t callType;
	};
	std::vector<Row> m_rows;
	// Each row's time text and, right after it, its number text.
	std::string m_texts;
};
