#include "contacts/BackupRow.h"

#include "core/DatabaseSchema.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

// Name-like columns keep the base64url of their text.
bool IsEncoded(int column)
{
	return column == BackupRow::FIRST_NAME || column == BackupRow::LAST_NAME || column == BackupRow::NICK_NAME ||
	       column == BackupRow::JOB_TITLE || column == BackupRow::GROUP_NAME || column == BackupRow::ICON;
}

// The text cut to at most size bytes, never inside a UTF-8 character.
std::string CutWhole(const std::string &text, size_t size)
{
	if (text.size() <= size)
		return text;
	size_t end = size;
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
		--end;
	return text.substr(0, end);
}

// Where the file's Contacts is what it claims to be.
enum class TableKind { Missing, Stored, Other };

// The kind of the file's Contacts, and its columns when it is a stored table.
TableKind ContactsTable(TavSQL &db, std::vector<std::string> &names)
{
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	if (!db.Query("select type, sql from sqlite_master where name='Contacts' collate nocase", table, count, columns,
	              error) ||
	    count == 0) {
		TavSQL::FreeTable(table);
		return TableKind::Missing;
	}
	const std::string type = table[columns] ? table[columns] : "";
	const std::string sql = table[columns + 1] ? table[columns + 1] : "";
	TavSQL::FreeTable(table);
	// A view or a virtual table would run the file's own code: only a stored table is read.
	if (type != "table" || strncasecmp(sql.c_str(), "create virtual", 14) == 0)
		return TableKind::Other;
	if (db.Query("select name from pragma_table_info('Contacts')", table, count, columns, error))
		for (int r = 0; r < count; ++r)
			if (const char *name = table[(r + 1) * columns])
				names.push_back(name);
	TavSQL::FreeTable(table);
	return TableKind::Stored;
}

bool HasColumn(const std::vector<std::string> &names, const char *column)
{
	for (const std::string &name : names)
		if (strcasecmp(name.c_str(), column) == 0)
			return true;
	return false;
}

// Cells are read bounded: no cell of a file brings more than this into memory.
constexpr size_t kMaxCellRead = 4096;

} // namespace

size_t BackupRow::ColumnWidth(const char *column)
{
	for (const DatabaseSchema::Column &c : DatabaseSchema::Contacts.columns)
		if (strcasecmp(c.name, column) == 0)
			if (const char *open = std::strchr(c.type, '('))
				return std::strtoul(open + 1, nullptr, 10);
	return 0;
}

BackupRow::ReadResult BackupRow::Pages::Open(TavSQL &db)
{
	m_db = &db;
	m_last = -1LL << 62;
	m_read = 0;
	m_end = false;
	std::vector<std::string> names;
	const TableKind kind = ContactsTable(db, names);
	if (kind == TableKind::Other)
		return ReadResult::WrongType;
	if (kind == TableKind::Missing || !HasColumn(names, "SIPUri"))
		return ReadResult::NotABackup;
	// Counting a stored table reads no cell: a file of too many rows is refused before any of them is read.
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	if (!db.Query("select count(*) from Contacts", table, count, columns, error) || count != 1) {
		TavSQL::FreeTable(table);
		return ReadResult::NotABackup;
	}
	m_count = std::atoll(table[1] ? table[1] : "0");
	TavSQL::FreeTable(table);
	if (m_count > kMaxRows)
		return ReadResult::TooManyRows;
	// Each cell with its type, the text ones read no further than the bound; absent columns read as NULL.
	m_select = "select rowid";
	for (const char *column : kTextColumns)
		m_select += HasColumn(names, column) ? std::string(", typeof(") + column + "), substr(" + column + ", 1, " +
		                                           std::to_string(kMaxCellRead) + ")"
		                                     : std::string(", 'null', null");
	for (const char *column : kNumberColumns)
		m_select += HasColumn(names, column) ? std::string(", typeof(") + column + "), " + column
		                                     : std::string(", 'null', null");
	m_select += " from Contacts where rowid > %lld order by rowid limit " + std::to_string(kPageRows);
	return ReadResult::Read;
}

BackupRow::ReadResult BackupRow::Pages::Next(std::vector<BackupRow> &page)
{
	page.clear();
	if (m_end || !m_db)
		return ReadResult::Read;
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	char sql[2048];
	std::snprintf(sql, sizeof sql, m_select.c_str(), m_last);
	if (!m_db->Query(sql, table, count, columns, error)) {
		TavSQL::FreeTable(table);
		return ReadResult::NotABackup;
	}
	bool wrongType = false;
	for (int r = 0; r < count && !wrongType; ++r) {
		char **cells = table + (r + 1) * columns;
		m_last = std::atoll(cells[0] ? cells[0] : "0");
		BackupRow row;
		int at = 1;
		for (int t = 0; t < TEXT_COUNT; ++t, at += 2) {
			const std::string type = cells[at] ? cells[at] : "null";
			if (type == "text")
				row.text[t] = cells[at + 1] ? cells[at + 1] : "";
			else if (type != "null")
				wrongType = true;
		}
		for (int n = 0; n < NUMBER_COUNT; ++n, at += 2) {
			const std::string type = cells[at] ? cells[at] : "null";
			if (type == "integer")
				row.number[n] = std::atoi(cells[at + 1]);
			else if (type != "null")
				wrongType = true;
		}
		page.push_back(std::move(row));
	}
	TavSQL::FreeTable(table);
	m_read += count;
	m_end = count < kPageRows;
	if (wrongType) {
		page.clear();
		return ReadResult::WrongType;
	}
	// Rows added while it was read.
	if (m_read > kMaxRows) {
		page.clear();
		return ReadResult::TooManyRows;
	}
	return ReadResult::Read;
}

BackupRow::ReadResult BackupRow::ReadAll(TavSQL &db, std::vector<BackupRow> &rows)
{
	rows.clear();
	Pages pages;
	ReadResult result = pages.Open(db);
	std::vector<BackupRow> read, page;
	while (result == ReadResult::Read && !pages.AtEnd()) {
		result = pages.Next(page);
		std::move(page.begin(), page.end(), std::back_inserter(read));
	}
	if (result == ReadResult::Read)
		rows = std::move(read);
	return result;
}

void BackupRow::FitColumns()
{
	TavUtility utility;
	for (int t = 0; t < TEXT_COUNT; ++t) {
		const size_t width = ColumnWidth(kTextColumns[t]);
		if (width == 0 || text[t].size() <= width)
			continue;
		if (!IsEncoded(t)) {
			text[t] = CutWhole(text[t], width);
			continue;
		}
		// Four base64 characters carry three bytes.
		const std::string decoded = utility.Base64Decode(text[t]);
		text[t] = utility.Base64Encode(CutWhole(decoded, width / 4 * 3), true);
	}
}

std::string BackupRow::InsertStatement() const
{
	return SqlFormat("insert into Contacts (SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, LastName, "
	                 "NickName, JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, subscribeid) "
	                 "values (%Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %d, %d, %d, %d)",
	                 text[SIP_URI].c_str(), text[EMAIL].c_str(), text[HOME_PHONE].c_str(), text[WORK_PHONE].c_str(),
	                 text[MOBILE_PHONE].c_str(), text[FIRST_NAME].c_str(), text[LAST_NAME].c_str(),
	                 text[NICK_NAME].c_str(), text[JOB_TITLE].c_str(), text[GROUP_NAME].c_str(), text[ICON].c_str(),
	                 number[BLOCKED], number[SUBSCRIBED], number[ACCEPTED_SUBSCRIBED], number[SUBSCRIBE_ID]);
}
