// One row of the contacts backup file as it passes through, and the reading of a file's rows as data: only a
// real table named Contacts, a bounded number of rows read in pages, text cells cut to the store's column widths
// and integers where the store keeps integers.
#pragma once

#include <string>
#include <vector>

class TavSQL;

struct BackupRow {
	static constexpr const char *kTextColumns[] = {"SIPUri",      "Email",     "HomePhone", "WorkPhone",
	                                               "MobilePhone", "FirstName", "LastName",  "NickName",
	                                               "JobTitle",    "GroupName", "Icon"};
	static constexpr const char *kNumberColumns[] = {"blocked", "subscribed", "acceptedsubscribed", "subscribeid"};
	enum Text {
		SIP_URI,
		EMAIL,
		HOME_PHONE,
		WORK_PHONE,
		MOBILE_PHONE,
		FIRST_NAME,
		LAST_NAME,
		NICK_NAME,
		JOB_TITLE,
		GROUP_NAME,
		ICON,
		TEXT_COUNT
	};
	enum Number { BLOCKED, SUBSCRIBED, ACCEPTED_SUBSCRIBED, SUBSCRIBE_ID, NUMBER_COUNT };
	// More than this many rows is no backup of this program's list.
	static constexpr int kMaxRows = 200000;
	static constexpr int kPageRows = 1000;

	// NotABackup: unreadable, or no Contacts table with an address column. WrongType: a Contacts that is not a
	// stored table, or a cell of another type than the store keeps there.
	enum class ReadResult { Read, NotABackup, TooManyRows, WrongType };

	std::string text[TEXT_COUNT];
	int number[NUMBER_COUNT] = {0, 1, 0, 0};

	// The Contacts rows of a connection, a page at a time.
	class Pages {
	public:
		// Checks what the file's Contacts is and how many rows it holds; Read when its rows can be read.
		ReadResult Open(TavSQL &db);
		// The next page into page (empty at the end); anything but Read ends the reading, page then empty.
		ReadResult Next(std::vector<BackupRow> &page);
		bool AtEnd() const { return m_end; }
		// The rows the table holds.
		long long Count() const { return m_count; }

	private:
		TavSQL *m_db = nullptr;
		std::string m_select;
		long long m_last = 0;
		long long m_count = 0;
		int m_read = 0;
		bool m_end = true;
	};

	// Every Contacts row of the connection, page by page; rows stays empty unless the whole file reads.
	static ReadResult ReadAll(TavSQL &db, std::vector<BackupRow> &rows);
	// The widest text the store keeps in a column ("char(128)": 128), 0 for a column of no width.
	static size_t ColumnWidth(const char *column);
	// Every text cut to its column's width; base64 name columns are cut on their decoded text, whole characters.
	void FitColumns();
	std::string InsertStatement() const;
};
