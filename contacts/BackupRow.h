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

	// Every Contacts row of the connection, page by page; rows stays empty unless the whole file reads.
	static ReadResult ReadAll(TavSQL &db, std::vector<BackupRow> &rows);
	// The widest text the store keeps in a column ("char(128)": 128), 0 for a column of no width.
	static size_t ColumnWidth(const char *column);
	// Every text cut to its column's width; base64 name columns are cut on their decoded text, whole characters.
	void FitColumns();
	std::string InsertStatement() const;
};
