// ContactItemData: the record behind every contact item of the contacts tree. The tree owns it and frees it
// with its item, after the contact's chat window has been closed; a chat window points at it and does not own it.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

struct ContactItemData {
	ContactItemData() = default;
	ContactItemData(const ContactItemData &) = delete;
	ContactItemData &operator=(const ContactItemData &) = delete;

	CString strDisplayName;
	CString strSipUri;
	// "Offline" or the text the contact published.
	CString strStatus;
	// The avatar, lent by the tree's AvatarIcons; null when the icon file did not load.
	HICON hIcon = nullptr;
};
