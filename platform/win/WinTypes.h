// The Win32 scalar types, handles and small structures the program is written against.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;
using WCHAR = wchar_t;
using TCHAR = wchar_t;
using CHAR = char;
using LPSTR = char *;
using LPCSTR = const char *;
using LPWSTR = wchar_t *;
using LPCWSTR = const wchar_t *;
using LPTSTR = wchar_t *;
using LPCTSTR = const wchar_t *;
using LPVOID = void *;
using PVOID = void *;
using LPCVOID = const void *;
using HANDLE = void *;

#ifndef TRUE
// TRUE, FALSE, MAX_PATH and _T are defined only when absent, so a header that already has them
// keeps its own.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef _T
// _T always makes a wide literal, matching TCHAR being wchar_t: _T("a") is L"a".
#define _T(x) L##x
#endif

// Opaque handles: distinct pointer types so they cannot be mixed up.
#define ORVANE_DECLARE_HANDLE(name) \
	struct name##__; \
	using name = name##__ *
// Each handle type is a pointer to its own incomplete struct, so passing an HWND where an HICON is
// expected fails to compile. HMODULE and HCURSOR are aliases, so they mix freely with HINSTANCE
// and HICON.
ORVANE_DECLARE_HANDLE(HWND);
ORVANE_DECLARE_HANDLE(HINSTANCE);
ORVANE_DECLARE_HANDLE(HICON);
ORVANE_DECLARE_HANDLE(HMENU);
ORVANE_DECLARE_HANDLE(HKEY);
ORVANE_DECLARE_HANDLE(HBITMAP);
ORVANE_DECLARE_HANDLE(HFONT);
ORVANE_DECLARE_HANDLE(HBRUSH);
ORVANE_DECLARE_HANDLE(HRGN);
ORVANE_DECLARE_HANDLE(HDC);
ORVANE_DECLARE_HANDLE(HRSRC);
ORVANE_DECLARE_HANDLE(HGLOBAL);
ORVANE_DECLARE_HANDLE(HTREEITEM);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;

// The member defaults zero every field, so a POINT, SIZE or RECT declared without values starts at
// zero.
struct POINT {
	LONG x = 0;
	LONG y = 0;
};

using LPPOINT = POINT *;

struct SIZE {
	LONG cx = 0;
	LONG cy = 0;
};

struct RECT {
	LONG left = 0;
	LONG top = 0;
	LONG right = 0;
	LONG bottom = 0;
};
using LPRECT = RECT *;
using LPCRECT = const RECT *;

// Red takes the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412, and GetRValue of that gives 0x12
// back.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// LOWORD and HIWORD take bits 0 to 15 and 16 to 31: for 0x12345678 they give 0x5678 and 0x1234.
constexpr WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return DWORD(low) | (DWORD(high) << 16); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return WPARAM(MAKELONG(low, high)); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(MAKELONG(low, high)); }
// Coordinates pass through short so they keep their sign: a low word of 0xFFFF gives x = -1, not
// 65535.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(short(LOWORD(DWORD_PTR(lp)))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(short(HIWORD(DWORD_PTR(lp)))); }

// Thread-local last error, as GetLastError/SetLastError.
DWORD GetLastError();
void SetLastError(DWORD error);

// Codes for SetLastError and GetLastError; ERROR_SUCCESS, zero, means no error.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
