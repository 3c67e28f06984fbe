// The History table's rows as the history window writes and deletes them. Texts are ANSI.
#pragma once

#include <string>

// text: start time, four blanks and duration (the row's key); caption: the number, or the contact's name,
// " | " and the number. A key stored already (another call of the same second) is made unique with trailing
// blanks, so no call is lost and each row keeps a key of its own; storedKey gets the key the row went in under.
// A row the database does not take is reported once per run (ReportStoreCannotWrite); false then.
bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType, std::string &storedKey);
bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType);
// Deletes the row of exactly this key; nothing for an empty key.
void DeleteHistoryRow(const std::string &key);
