/*
 * Frees the record's icon when the record goes or when a new icon file replaces it.
 */
#include "contacts/ContactItemData.h"

#include "win/Resources.h"

ContactItemData::~ContactItemData()
{
	if (hIcon)
		DestroyIcon(hIcon);
}

void ContactItemData::LoadIcon(const CString &iconPath)
{
	if (hIcon)
		DestroyIcon(hIcon);
	hIcon = LoadIconFile(iconPath.GetString());
}
