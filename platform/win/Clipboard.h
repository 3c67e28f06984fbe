// The clipboard: text in and out (CF_UNICODETEXT, CF_TEXT in the ANSI code page) over the desktop's clipboard,
// and the viewer chain, whose windows hear of every change as WM_DRAWCLIPBOARD.
//
// One open at a time, on the user-interface thread: OpenClipboard, then EmptyClipboard and SetClipboardData to
// replace the contents, or GetClipboardData to read them, then CloseClipboard. New contents reach the desktop
// at CloseClipboard, so viewers see one change per replacement.
//
// The chain is this program's own: SetClipboardViewer puts a window at its head and returns the window that
// was there, which the new viewer keeps as its next viewer. A change is sent to the head as WM_DRAWCLIPBOARD,
// and each viewer passes it on to its next. ChangeClipboardChain takes a window out: at the head directly,
// otherwise by sending WM_CHANGECBCHAIN (wParam the window leaving, lParam the one after it) down the chain.
#pragma once

#include "win/Messages.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// FALSE when the clipboard is open already, the owner is not a window (null is allowed), or there is no
// clipboard (no application, or not the user-interface thread).
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Clears the contents (taking effect at CloseClipboard); FALSE when the clipboard is not open.
BOOL EmptyClipboard();
// Puts data in a format and takes the block over (the caller must not free it after success); returns the
// block, or null when the clipboard is not open, the format is not a text format or the block is unknown.
// Text is read up to its terminator or the end of the block, whichever comes first.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The contents in a format as a block the clipboard owns (valid until the contents change); null when the
// clipboard is not open or holds no text. CF_TEXT converts to the ANSI code page.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetOpenClipboardWindow();

// Puts the window at the head of the chain and returns the previous head (null when the chain was empty). The
// new viewer gets WM_DRAWCLIPBOARD at once, as it would for a change.
HWND SetClipboardViewer(HWND newViewer);
// The window at the head of the chain (null when empty).
HWND GetClipboardViewer();
// Takes remove out of the chain, linking in next in its place; returns the head's answer to WM_CHANGECBCHAIN
// (FALSE when remove was the head).
BOOL ChangeClipboardChain(HWND remove, HWND next);
