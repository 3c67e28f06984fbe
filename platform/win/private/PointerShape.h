// The window layer's side of the pointer's shape (win/Cursor.h): asking a window for it and the default answer.
#pragma once

#include "win/WinTypes.h"

class QWidget;

namespace orvane::win {

// WM_SETCURSOR to the window under the pointer before the mouse message reaches it; SetCursor during it shapes
// the pointer over that window.
void AskForPointerShape(HWND hWnd, UINT mouseMessage);
// DefWindowProc's WM_SETCURSOR: a shape SetCursor gave the widget goes, and the widget's own shows again.
void GiveBackOwnPointerShape(QWidget *widget);

} // namespace orvane::win
