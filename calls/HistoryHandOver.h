// The row an ended call leaves in the History table while no history window keeps the table itself: the same
// insert the history window makes, so no call is lost from the history.
#pragma once

#include <string>

// text: start time, four blanks and duration (the row's key); caption: the number, or the contact's name,
// " | " and the number; both in ANSI. A row whose key is stored already is refused by the table, as it is
// when the history window inserts it.
void StoreHistoryRow(const std::string &text, const std::string &caption, int callType);
