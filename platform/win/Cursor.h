// The pointer's shape over the program's windows: the system's shared cursors and SetCursor, over Qt's cursor
// shapes. Before each mouse move or button press reaches a window, the window is asked with WM_SETCURSOR
// (wParam: the window, LOWORD(lParam): HTCLIENT, HIWORD(lParam): the mouse message); a handler that calls
// SetCursor and answers TRUE keeps that shape over the window. Left to DefWindowProc, the window shows its own
// shape again (the arrow, or what its control shows, such as an edit's text cursor).
#pragma once

#include "win/Resources.h"
#include "win/WinTypes.h"

inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const LPCWSTR IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCEW(32649);

// A system cursor (hInstance null, name one of the IDC_ ids above); nullptr for anything else. System cursors
// are shared and never destroyed.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
inline HCURSOR LoadCursor(HINSTANCE hInstance, LPCWSTR lpCursorName) { return LoadCursorW(hInstance, lpCursorName); }

// The shape over the window being asked (WM_SETCURSOR); nullptr hides the pointer there. Outside WM_SETCURSOR
// only the current cursor changes. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR hCursor);
// The cursor the last SetCursor set; nullptr before any.
HCURSOR GetCursor();
