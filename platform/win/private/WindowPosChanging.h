// WM_WINDOWPOSCHANGING: every move or resize asks the window first, and applies the place and size it answers.
// The layer's own moves (MoveWindow, SetWindowPos) ask before they apply; a resize Qt made itself (the skin's
// border, the window manager) asks afterwards, and a changed answer resizes the window again.
#pragma once

#include "win/Messages.h"

class CWnd;
class QWidget;

namespace orvane::win {

// The proposal after the window's WM_WINDOWPOSCHANGING handler saw it; a destroyed window gives it unchanged.
WINDOWPOS AskWindowPos(HWND hWnd, int x, int y, int cx, int cy, UINT flags);

// A hidden window whose size changed is told so (WM_SIZE) at once, as Qt tells it only when it shows.
void SizeHiddenWindow(CWnd &window, QWidget *widget);

// Keeps a top-level window above the others or lets it go, keeping its native window.
void SetStaysOnTop(QWidget &window, bool onTop);

// Marks a window while the layer applies a place it asked for, so the resize that follows does not ask again.
class ApplyingAskedPos {
public:
	explicit ApplyingAskedPos(HWND hWnd);
	~ApplyingAskedPos();
	ApplyingAskedPos(const ApplyingAskedPos &) = delete;
	ApplyingAskedPos &operator=(const ApplyingAskedPos &) = delete;
	static bool IsApplying(HWND hWnd);

private:
	HWND m_hWnd;
	HWND m_previous;
};

} // namespace orvane::win
