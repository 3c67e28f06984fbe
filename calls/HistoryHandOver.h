// The row an ended call leaves in the History table while no history window keeps the table itself: the same
// insert the history window makes, so no call is lost from the history.
#pragma once

#include <string>

// text: start time, four blanks and duration (the row's key); caption: the number, or the contact's name,
// " | " and the number; both in ANSI. A key stored already (another call of the same second) is made unique
// with trailing blanks. A row the database does not take is reported once per run (ReportStoreCannotWrite);
// false then.
bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType);
