// HistoryItemData: the record of a row of the history list, as the list's callers read it. The list owns it: it
// is made the first time the row is asked for and released, strings and picture, when the row is deleted.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <memory>

// One call type's picture, loaded once and shared by the rows of that type; released when the list empties.
struct HistoryPicture {
	explicit HistoryPicture(HBITMAP bitmap) : hBitmap(bitmap) {}
	~HistoryPicture();
	HistoryPicture(const HistoryPicture &) = delete;
	HistoryPicture &operator=(const HistoryPicture &) = delete;
	// Null when the file did not load.
	const HBITMAP hBitmap;
};

struct HistoryItemData {
	// The Number text: the number, or the contact's name, " | " and the number (the row's first line).
	CString strCaption;
	// The History text: start time, four blanks and duration (the second line), and the key of the stored row.
	CString strTime;
	std::shared_ptr<const HistoryPicture> picture;

	// The call type's picture; null when its file did not load.
	HBITMAP Picture() const { return picture ? picture->hBitmap : nullptr; }
};
