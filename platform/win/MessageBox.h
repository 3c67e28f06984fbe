// Message boxes: real Qt message boxes with the Win32 flags (buttons, icon, default button) and answers
// (IDOK, IDCANCEL, IDYES, IDNO ...). A test installs a handler that records each box and answers it instead.
#pragma once

#include "win/CString.h"
#include "win/Messages.h"

#include <functional>

// Caption null: the application's title. Escape and the close box answer IDCANCEL where the box has Cancel
// (IDOK for a box with OK alone, IDNO for Yes/No), as on Windows.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
inline int MessageBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
	return MessageBoxW(hWnd, lpText, lpCaption, uType);
}
// Titled with the application's title, owned by the main window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

struct MessageBoxRequest {
	CString text;
	CString caption;
	UINT flags = 0;
	HWND owner = nullptr;
};
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;
// Every box goes to the handler in place of being shown; its answer is the box's result. Empty: real boxes.
void SetMessageBoxHandlerForTesting(MessageBoxHandler handler);
