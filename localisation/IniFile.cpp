/*
 * Holds one INI path and reads single values through GetPrivateProfileStringW. GetString turns a
 * missing value into empty text, and ReadValue reports it as false.
 */
#include "localisation/IniFile.h"

#include "win/Profile.h"

bool CIniFile::SetFileName(const CString &path)
{
	if (path.IsEmpty())
		return false;
	m_path = path;
	return true;
}

void CIniFile::GetString(const CString &section, const CString &key, CString &text) const
{
	if (m_path.IsEmpty() || section.IsEmpty() || key.IsEmpty())
		return;
	if (!ReadValue(section, key, text))
		text.Empty();
}

bool CIniFile::ReadValue(const CString &section, const CString &key, CString &text) const
{
	if (m_path.IsEmpty() || section.IsEmpty() || key.IsEmpty())
		return false;
	wchar_t buffer[1024] = {};
	// With an empty default, a missing key and an empty value both return 0.
	const DWORD count = GetPrivateProfileStringW(section, key, L"", buffer, 1024, m_path);
	if (count == 0)
		return false;
	text = CString(buffer, int(count));
	return true;
}
