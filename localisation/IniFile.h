// A reader of one INI file, through the system's private-profile reader.
#pragma once

#include "win/CString.h"

class CIniFile {
public:
	explicit CIniFile(const CString &path) { SetFileName(path); }
	~CIniFile() = default;

	// An empty path keeps nothing and returns false.
	bool SetFileName(const CString &path);
	// text receives the value, or the empty string when there is none; untouched when the path, the
	// section or the key is empty.
	void GetString(const CString &section, const CString &key, CString &text) const;
	// False (text untouched) when the path, section or key is empty or the value is missing or empty.
	// Values longer than 1023 characters are cut.
	bool ReadValue(const CString &section, const CString &key, CString &text) const;

private:
	CString m_path;
};
