// The four conversions between the windows' wide text, ANSI narrow text and UTF-8.
#pragma once

#include "win/CString.h"

#include <string>

// Wide to the ANSI code page. Texts too long for the usual 4096-byte buffer are converted whole.
std::string WideToAnsi(const wchar_t *wide);
inline std::string WideToAnsi(const CString &wide) { return WideToAnsi(wide.GetString()); }
// The ANSI code page to wide.
CString AnsiToWide(const char *ansi);
inline CString AnsiToWide(const std::string &ansi) { return AnsiToWide(ansi.c_str()); }
CString CStringFromUtf8(const char *utf8);
inline CString CStringFromUtf8(const std::string &utf8) { return CStringFromUtf8(utf8.c_str()); }
std::string Utf8FromCString(const wchar_t *wide);
inline std::string Utf8FromCString(const CString &wide) { return Utf8FromCString(wide.GetString()); }
