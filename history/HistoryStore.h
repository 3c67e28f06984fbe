// The History table's rows as the history window writes and deletes them. Texts are ANSI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// text: start time, four blanks and duration (the row's key); caption: the number, or the contact's name,
// " | " and the number. A key stored already (another call of the same second) is made unique with trailing
// blanks, so no call is lost and each row keeps a key of its own; storedKey gets the key the row went in under.
// A row the database does not take is reported once per run (ReportStoreCannotWrite); false then.
bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType, std::string &storedKey);
bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType);
// Deletes the row of exactly this key; nothing for an empty key.
void DeleteHistoryRow(const std::string &key);
// The stored rows of these keys, in one transaction.
void DeleteHistoryRows(const std::vector<std::string> &keys);
// The stored rows before a row (by rowid): what a load has not listed yet.
void DeleteHistoryRowsBefore(std::int64_t rowid);
// The stored rows before a row (by rowid; INT64_MAX for all), the newest stored first, to the callback with the
// columns rowid, History, Number, CallType; the callback's non-zero answer stops the reading.
void ReadHistoryRowsBefore(std::int64_t rowid, int (*callback)(void *, int, char **, char **), void *argument);
// About how many rows the table holds (its highest rowid: exact until rows are deleted); cheap on any size.
std::int64_t HistoryRowsEstimate();
