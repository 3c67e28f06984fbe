// Kernel objects and system facts: the named event of the single-instance guard, CloseHandle, the version.
#pragma once

#include "win/WinTypes.h"

// A named event exists once per user: while any process holds a handle to it, CreateEventW of the same name
// returns a handle with GetLastError() == ERROR_ALREADY_EXISTS. It is an advisory lock on a file under
// $XDG_RUNTIME_DIR, so the system releases it when the holder ends, however it ends. Without a name, a plain
// handle. Events are not signalled or waited on in this program; the handle only marks presence.
HANDLE CreateEventW(void *security, BOOL manualReset, BOOL initialState, const wchar_t *name);
// Releases a handle of this layer; FALSE with ERROR_INVALID_HANDLE for anything else.
BOOL CloseHandle(HANDLE handle);

struct OSVERSIONINFOW {
	DWORD dwOSVersionInfoSize = 0;
	DWORD dwMajorVersion = 0;
	DWORD dwMinorVersion = 0;
	DWORD dwBuildNumber = 0;
	DWORD dwPlatformId = 0;
	wchar_t szCSDVersion[128] = {};
};
struct OSVERSIONINFOEXW : OSVERSIONINFOW {
	WORD wServicePackMajor = 0;
	WORD wServicePackMinor = 0;
	WORD wSuiteMask = 0;
	BYTE wProductType = 0;
	BYTE wReserved = 0;
};
using OSVERSIONINFO = OSVERSIONINFOW;
using OSVERSIONINFOEX = OSVERSIONINFOEXW;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Reports Windows 6.1 (build 7601, NT platform), the version the program was written for. dwOSVersionInfoSize
// must be the size of OSVERSIONINFOW or OSVERSIONINFOEXW, else FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExW(OSVERSIONINFOW *info);
inline BOOL GetVersionEx(OSVERSIONINFOW *info) { return GetVersionExW(info); }
