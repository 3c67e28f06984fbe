// Code-page conversions with the semantics of MultiByteToWideChar and WideCharToMultiByte.
//
// Wide text is wchar_t (UTF-32 here). The ANSI code page (CP_ACP) is UTF-8 unless a test switches it to
// Windows-1252 with SetAnsiCodePage, to exercise the lossy paths a legacy code page has.
#pragma once

#include "win/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_WINDOWS_1252 = 1252;

constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// The code page CP_ACP stands for: 65001 or 1252.
UINT GetACP();
// Switches CP_ACP for the whole process; only 65001 and 1252 are accepted. Returns false otherwise.
bool SetAnsiCodePage(UINT codePage);

// Converts narrow text to wide. length -1 means zero-terminated (the terminator is converted and counted).
// With wideCapacity 0 returns the wide characters needed. Returns 0 on failure, with GetLastError giving
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS and invalid input) or
// ERROR_INVALID_PARAMETER. Invalid UTF-8 without MB_ERR_INVALID_CHARS becomes U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char *text, int length, wchar_t *wide, int wideCapacity);

// Converts wide text to narrow. For CP_UTF8 defaultChar and usedDefaultChar must be null. For Windows-1252 a
// character with no byte becomes defaultChar (or '?') and sets *usedDefaultChar; no best-fit mapping is done.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t *wide, int length, char *text, int capacity,
                        const char *defaultChar, BOOL *usedDefaultChar);
