// ContactItemData: the record behind every contact item of the contacts tree. The tree owns it and frees it
// with its item, after the contact's chat window has been closed; a chat window points at it and does not own it.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

struct ContactItemData {
	ContactItemData() = default;
	~ContactItemData();
	ContactItemData(const ContactItemData &) = delete;
	ContactItemData &operator=(const ContactItemData &) = delete;

	// Releases the avatar and takes the icon of the file at iconPath (none when it does not load).
	void LoadIcon(const CString &iconPath);

	CString strDisplayName;
	CString strSipUri;
	// "Offline" or the text the contact published.
	CString strStatus;
	// Owned by the record; null when the icon file did not load.
	HICON hIcon = nullptr;
};
