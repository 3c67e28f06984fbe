// The private-profile (INI file) reader.
//
// Files are UTF-8 (a byte-order mark is skipped). Section and key names match without regard to case; the
// first matching section and, inside it, the first matching key win. A value is trimmed of blanks and of
// one pair of surrounding quotes. Reading stops at a zero byte, so padding after the text is ignored.
#pragma once

#include "win/WinTypes.h"

// Copies the value (or defaultValue when the key is missing) into buffer, cut to size - 1 characters and
// zero-terminated. Returns the characters copied without the terminator; 0 for a missing file, section or
// key with an empty default, or when buffer is null or size is 0. Null section or key: 0 (no enumeration).
DWORD GetPrivateProfileStringW(const wchar_t *section, const wchar_t *key, const wchar_t *defaultValue, wchar_t *buffer,
                               DWORD size, const wchar_t *fileName);
