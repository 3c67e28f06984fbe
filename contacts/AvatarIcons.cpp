/*
 * Caches one icon per path and loads each file on its first request; failed loads are not cached,
 * and the destructor frees every cached icon.
 */
#include "contacts/AvatarIcons.h"

#include "win/Resources.h"

AvatarIcons::~AvatarIcons()
{
	for (const auto &[path, icon] : m_icons)
		DestroyIcon(icon);
}

HICON AvatarIcons::Get(const CString &path)
{
	const std::wstring key = path.GetString();
	if (const auto it = m_icons.find(key); it != m_icons.end())
		return it->second;
	HICON icon = LoadIconFile(key.c_str());
	if (icon)
		m_icons.emplace(key, icon);
	return icon;
}
