// The program's resources, found by (number or name, type). The build embeds each as the Qt resource
// ":/<TYPE>/<number or name>", TYPE being the type's name: "BITMAP", "ICON", "MENU", "STRING" (UTF-8 text, one
// resource per string id), "RCDATA", or a custom type such as "LGFILE".
#pragma once

#include "win/WinTypes.h"

#include <cstdint>

inline LPCWSTR MAKEINTRESOURCEW(unsigned id) { return reinterpret_cast<LPCWSTR>(std::uintptr_t(WORD(id))); }
inline LPCWSTR MAKEINTRESOURCE(unsigned id) { return MAKEINTRESOURCEW(id); }
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

inline const LPCWSTR RT_BITMAP = MAKEINTRESOURCEW(2);
inline const LPCWSTR RT_MENU = MAKEINTRESOURCEW(4);
inline const LPCWSTR RT_STRING = MAKEINTRESOURCEW(6);
inline const LPCWSTR RT_RCDATA = MAKEINTRESOURCEW(10);
inline const LPCWSTR RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline const LPCWSTR RT_ICON = MAKEINTRESOURCEW(3);

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// A resource's handle (nullptr when there is none). Bitmaps come as device-independent bitmap data: a
// BITMAPINFOHEADER followed by the pixel rows, as a bitmap resource holds them (no file header).
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
inline HRSRC FindResource(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
	return FindResourceW(hModule, lpName, lpType);
}
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);

// The string resource uID copied into buffer (cut to bufferMax-1 characters); its length, 0 when missing.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
inline int LoadString(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
	return LoadStringW(hInstance, uID, lpBuffer, cchBufferMax);
}

// The icon resource (any image format Qt reads); nullptr when missing. Icons live as long as the program.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
inline HICON LoadIcon(HINSTANCE hInstance, LPCWSTR lpIconName) { return LoadIconW(hInstance, lpIconName); }

// An icon read from a file (.ico or any image format Qt reads; the path's case is resolved as the program's own
// lookups do); nullptr when the file does not load. Unlike a resource icon it is the caller's: DestroyIcon
// releases it, after which its handle names nothing. DestroyIcon of a resource icon does nothing (FALSE).
HICON LoadIconFile(const wchar_t *path);
BOOL DestroyIcon(HICON hIcon);
