// AvatarIcons: the avatar icons the contact records show, one per icon file. A list has a handful of avatar
// files on thousands of rows, so each file is read once and its icon shared by every record that shows it; the
// icons live as long as this object (the records only borrow them).
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <string>
#include <unordered_map>

class AvatarIcons {
public:
	AvatarIcons() = default;
	~AvatarIcons();
	AvatarIcons(const AvatarIcons &) = delete;
	AvatarIcons &operator=(const AvatarIcons &) = delete;

	// The icon of the file; null when it does not load (it is read again at the next call, so a file that
	// appears later shows).
	HICON Get(const CString &path);

private:
	std::unordered_map<std::wstring, HICON> m_icons;
};
