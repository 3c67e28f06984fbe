// The window layer's own access to CWnd's internals, and the dispatch steps shared by the message queue, the
// timers and the Qt bridge.
#pragma once

#include "win/Wnd.h"

#include <QEvent>

#include <functional>

class QWidget;

namespace orvane::win {

class WindowAccess {
public:
	static QWidget *Widget(const CWnd &window) { return window.m_widget; }
	static bool &TrackLeave(CWnd &window) { return window.m_trackLeave; }
	static SIZE &LastSize(CWnd &window) { return window.m_lastSize; }
	static CString &Text(CWnd &window) { return window.m_text; }

	// The calling thread's PreTranslateMessage (the thread object's, else the walk up the target's parents),
	// then the dialog keys of a modal run. True when the message is consumed.
	static bool PreTranslate(MSG &msg);
	// A queued message: PreTranslate, then the window procedure if the window is still alive.
	static void DeliverQueued(MSG &msg);
	// The window procedure of a live window on the calling thread; 0 when the window does not exist.
	// Exceptions thrown by handlers stop here.
	static LRESULT Call(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
	// The window procedure of window with the message recorded as the one it is handling (for Default()), even
	// for a window no longer registered (its WM_NCDESTROY). Exceptions thrown by handlers stop here.
	static LRESULT Dispatch(CWnd &window, UINT message, WPARAM wParam, LPARAM lParam);
	// Sends msg to its window with Qt's own handling of event standing by: DefWindowProc for that message runs
	// it (once). Returns true when it ran.
	static bool CallWithQtDefault(const MSG &msg, QEvent *event, const std::function<bool(QEvent *)> &qtDefault);
	// Called by DefWindowProc: runs the pending Qt handling of the message, if this is the one being delivered.
	static bool RunPendingQtDefault(CWnd *window, UINT message);
	// The widget of a window was deleted by Qt (e.g. with a parent widget): the window goes with it.
	static void WidgetGone(CWnd *window, QWidget *widget);
};

// Qt key code (with the event's modifiers) to a Win32 virtual-key code; 0 when there is none.
int VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
bool IsExtendedKey(int virtualKey);

} // namespace orvane::win
