// The notification-area icon (Shell_NotifyIconW) over the desktop's system tray.
//
// Each icon is named by its window and id. Clicks on it reach the window as the icon's callback message, with
// the icon id as wParam and the mouse message (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
// WM_RBUTTONUP, ...) as lParam, posted in the order a click gives them. Without a system tray (offscreen, or a
// desktop without one) the calls succeed all the same and the icon is kept, unseen, so the program behaves alike.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;

constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;

struct NOTIFYICONDATAW {
	DWORD cbSize = sizeof(NOTIFYICONDATAW);
	HWND hWnd = nullptr;
	UINT uID = 0;
	UINT uFlags = 0;
	UINT uCallbackMessage = 0;
	HICON hIcon = nullptr;
	wchar_t szTip[128] = {}; // up to 127 characters and the terminator
};
using NOTIFYICONDATA = NOTIFYICONDATAW;
using PNOTIFYICONDATAW = NOTIFYICONDATAW *;

// NIM_ADD: a new icon (FALSE when the window is not a window or the icon exists already); NIM_MODIFY: the fields
// uFlags names (FALSE when there is no such icon); NIM_DELETE: removes it (FALSE when there is none).
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
inline BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAW data) { return Shell_NotifyIconW(message, data); }

// TRUE when the window's icon exists and a notification area shows it, so a click there can reach the window;
// FALSE on a desktop without one (plain X, several Linux desktops), where a hidden window could not come back.
BOOL IsTrayIconShown(HWND hWnd, UINT id);
