// The Win32 functions over window handles: each looks the handle up in the registry of live windows.
#include "win/Wnd.h"

#include "win/TestSeams.h"
#include "win/Thread.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/ThreadQueue.h"
#include "win/private/TimerHub.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowRegistry.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <optional>

using orvane::win::WindowAccess;
using orvane::win::WindowRegistry;

namespace {

MSG Make(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	MSG msg;
	msg.hwnd = hWnd;
	msg.message = message;
	msg.wParam = wParam;
	msg.lParam = lParam;
	return msg;
}

// The special HWND_ values become the static CWnd markers SetWindowPos takes; any other handle is
// looked up like any window.
const CWnd *InsertAfterOf(HWND hWndInsertAfter)
{
	if (hWndInsertAfter == HWND_TOPMOST)
		return &CWnd::wndTopMost;
	if (hWndInsertAfter == HWND_NOTOPMOST)
		return &CWnd::wndNoTopMost;
	if (hWndInsertAfter == HWND_BOTTOM)
		return &CWnd::wndBottom;
	if (hWndInsertAfter == HWND_TOP)
		return &CWnd::wndTop;
	return CWnd::FromHandle(hWndInsertAfter);
}

// The calls that only tell whether the handle names a window: FALSE for one that does not, else act runs on it.
template <class Act> BOOL ActOnWindow(HWND hWnd, Act act)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	if (!window)
		return FALSE;
	act(*window);
	return TRUE;
}

} // namespace

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	// The window procedure runs at once on the caller's stack; it returns 0 for a window that does
	// not exist.
	return WindowAccess::Call(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	// The message is queued through the registry; FALSE when the registry refuses it.
	return WindowRegistry::Post(Make(hWnd, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam)
{
	// Thread messages carry no window.
	return WindowRegistry::PostToThread(idThread, Make(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
}

void PostQuitMessage(int nExitCode)
{
	// Called only for its effect on this thread; the result is unused.
	orvane::win::ThreadQueue::Current();
	// WM_QUIT carries the exit code in wParam.
	PostThreadMessage(GetCurrentThreadId(), WM_QUIT, WPARAM(nExitCode), 0);
}

void PumpWaitingMessages()
{
	// Without an application this does nothing.
	if (QCoreApplication::instance())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL IsWindow(HWND hWnd) { return WindowRegistry::IsLive(hWnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->DestroyWindow() : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->ShowWindow(nCmdShow) : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->IsWindowVisible() : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->EnableWindow(bEnable) : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->IsWindowEnabled() : FALSE;
}

BOOL IsIconic(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->IsIconic() : FALSE;
}

HWND SetFocus(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	if (!window)
		return nullptr;
	CWnd *previous = window->SetFocus();
	// Returns the window that had the focus before, or null.
	return previous ? previous->m_hWnd : nullptr;
}

HWND GetFocus()
{
	CWnd *focus = CWnd::GetFocus();
	return focus ? focus->m_hWnd : nullptr;
}

HWND GetParent(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	CWnd *parent = window ? window->GetParent() : nullptr;
	return parent ? parent->m_hWnd : nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
	CWnd *window = CWnd::FromHandle(hDlg);
	CWnd *item = window ? window->GetDlgItem(nIDDlgItem) : nullptr;
	return item ? item->m_hWnd : nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->GetDlgCtrlID() : 0;
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
	if (!hWndParent)
		return FALSE;
	// Up through child windows only: an owned pop-up is not a child of its owner.
	for (CWnd *window = CWnd::FromHandle(hWnd); window && (window->GetStyle() & WS_CHILD);) {
		// The walk stops at the first window without WS_CHILD. For a button in a dialog whose own
		// style lacks WS_CHILD, IsChild(dialog, button) is TRUE, but IsChild(dialog's owner,
		// button) is FALSE.
		CWnd *parent = window->GetParent();
		if (!parent)
			break;
		if (parent->m_hWnd == hWndParent)
			return TRUE;
		window = parent;
	}
	return FALSE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
	// MoveWindow's own result is dropped: TRUE means only that the window exists.
	return ActOnWindow(hWnd, [&](CWnd &window) { window.MoveWindow(x, y, nWidth, nHeight, bRepaint); });
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->SetWindowPos(InsertAfterOf(hWndInsertAfter), x, y, cx, cy, uFlags) : FALSE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
	return lpRect ? ActOnWindow(hWnd, [&](CWnd &window) { window.GetClientRect(lpRect); }) : FALSE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
	return lpRect ? ActOnWindow(hWnd, [&](CWnd &window) { window.GetWindowRect(lpRect); }) : FALSE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
	return lpPoint ? ActOnWindow(hWnd, [&](CWnd &window) { window.ScreenToClient(lpPoint); }) : FALSE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
	return lpPoint ? ActOnWindow(hWnd, [&](CWnd &window) { window.ClientToScreen(lpPoint); }) : FALSE;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
	return ActOnWindow(hWnd, [&](CWnd &window) { window.SetWindowText(lpString); });
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	// A null buffer or a size of 0 or less returns 0 and leaves the buffer untouched.
	if (!window || !lpString || nMaxCount <= 0)
		return 0;
	return window->GetWindowText(lpString, nMaxCount);
}

int GetWindowTextLengthW(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->GetWindowTextLength() : 0;
}

BOOL InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
	return ActOnWindow(hWnd, [&](CWnd &window) { window.InvalidateRect(lpRect, bErase); });
}

BOOL UpdateWindow(HWND hWnd)
{
	return ActOnWindow(hWnd, [](CWnd &window) { window.UpdateWindow(); });
}

BOOL SetForegroundWindow(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->SetForegroundWindow() : FALSE;
}

BOOL BringWindowToTop(HWND hWnd)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->BringWindowToTop() : FALSE;
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
	CWnd *window = CWnd::FromHandle(hWnd);
	return window ? window->SetWindowRgn(hRgn, bRedraw) : 0;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
	// Only the thread that owns a live window may set its timers; any other call gets 0.
	if (!WindowRegistry::IsLive(hWnd) || WindowRegistry::ThreadOf(hWnd) != GetCurrentThreadId())
		return 0;
	return orvane::win::TimerHub::Instance()->Set(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
	// Unlike SetTimer, this call does not check whether the window is still live.
	if (!hWnd || WindowRegistry::ThreadOf(hWnd) != GetCurrentThreadId())
		return FALSE;
	return orvane::win::TimerHub::Instance()->Kill(hWnd, uIDEvent) ? TRUE : FALSE;
}

namespace {

// Whether the pointer is over the window's widget now (inside its shape, when it has one).
bool PointerInside(QWidget *widget)
{
	if (!widget || !widget->isVisible())
		return false;
	// A widget that carries this property counts as under the pointer without a coordinate check.
	if (widget->property("orvanePointerIn").toBool())
		return true;
	const QPoint local = widget->mapFromGlobal(QCursor::pos());
	if (!widget->rect().contains(local))
		return false;
	// An empty mask means the widget has no shape, so its whole rectangle counts.
	return widget->mask().isEmpty() || widget->mask().contains(local);
}

// The hover timers, one per window, children of the window's widget (so they go with it).
QPointer<QTimer> &HoverTimer(HWND hWnd)
{
	static std::map<HWND, QPointer<QTimer>> timers;
	// Each lookup prunes the entries whose timer went with its widget, except the one asked for,
	// whose slot is returned for reuse.
	for (auto it = timers.begin(); it != timers.end();)
		it = (!it->second && it->first != hWnd) ? timers.erase(it) : std::next(it);
	return timers[hWnd];
}

} // namespace

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
	if (!lpEventTrack)
		return FALSE;
	CWnd *window = CWnd::FromHandle(lpEventTrack->hwndTrack);
	if (!window)
		return FALSE;
	const HWND hWnd = window->m_hWnd;
	const DWORD flags = lpEventTrack->dwFlags;
	QWidget *widget = orvane::win::WidgetOf(hWnd);
	if (flags & TME_LEAVE) {
		bool &tracking = WindowAccess::TrackLeave(*window);
		// TME_LEAVE together with TME_CANCEL turns tracking off.
		tracking = !(flags & TME_CANCEL);
		// Asked while the pointer is already elsewhere: the leave is due now, and the request is used up.
		if (tracking && !PointerInside(widget)) {
			tracking = false;
			PostMessage(hWnd, WM_MOUSELEAVE, 0, 0);
		}
	}
	if (flags & TME_HOVER) {
		QPointer<QTimer> &timer = HoverTimer(hWnd);
		// Any pending hover timer is stopped first, so a new request restarts the countdown and a
		// cancel ends it.
		if (timer)
			timer->stop();
		if (!(flags & TME_CANCEL) && widget) {
			if (!timer) {
				// The timer is parented to the widget, so it is deleted with it; the QPointer then
				// reads null and the next request makes a new timer.
				timer = new QTimer(widget);
				timer->setSingleShot(true);
				QObject::connect(timer, &QTimer::timeout, widget, [hWnd] {
					// The widget is looked up again at time-out, and nothing is sent if it has
					// gone or the pointer has left it.
					QWidget *w = orvane::win::WidgetOf(hWnd);
					if (!w || !PointerInside(w))
						return;
					const QPoint p = w->mapFromGlobal(QCursor::pos());
					WPARAM keys = 0;
					const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
					if (buttons & Qt::LeftButton)
						keys |= MK_LBUTTON;
					if (buttons & Qt::RightButton)
						keys |= MK_RBUTTON;
					// Client coordinates are packed as signed 16-bit words: x = -3 gives a low
					// word of 0xFFFD.
					SendMessage(hWnd, WM_MOUSEHOVER, keys, MAKELPARAM(WORD(short(p.x())), WORD(short(p.y()))));
				});
			}
			// HOVER_DEFAULT means 400 ms. Other times are capped at the int maximum, so 0xFFFFFFFF
			// gives 0x7FFFFFFF.
			const DWORD time = lpEventTrack->dwHoverTime == HOVER_DEFAULT ? 400 : lpEventTrack->dwHoverTime;
			timer->start(int(std::min<DWORD>(time, 0x7FFFFFFF)));
		}
	}
	// TRUE even when the window has no widget and no hover timer was started.
	return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
	if (!lpPoint)
		return FALSE;
	QPoint p = QCursor::pos();
	*lpPoint = POINT{p.x(), p.y()};
	return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
	QCursor::setPos(x, y);
	// Always TRUE: the move is not checked.
	return TRUE;
}

namespace {

std::optional<RECT> &workAreaForTesting()
{
	static std::optional<RECT> area;
	return area;
}

} // namespace

void SetWorkAreaForTesting(std::optional<RECT> area) { workAreaForTesting() = area; }

BOOL SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT)
{
	// Only SPI_GETWORKAREA is supported; every other action gives FALSE.
	if (uiAction != SPI_GETWORKAREA || !pvParam)
		return FALSE;
	// A test override takes the place of the screen.
	if (workAreaForTesting()) {
		*static_cast<RECT *>(pvParam) = *workAreaForTesting();
		return TRUE;
	}
	QScreen *screen = QGuiApplication::primaryScreen();
	if (!screen)
		return FALSE;
	// The available geometry excludes areas the desktop reserves. RECT's right and bottom lie one
	// past the area, so left 0 with width 1920 gives right 1920.
	QRect area = screen->availableGeometry();
	*static_cast<RECT *>(pvParam) =
	    RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
	return TRUE;
}

int GetSystemMetrics(int nIndex)
{
	QScreen *screen = QGuiApplication::primaryScreen();
	if (!screen)
		return 0;
	// Only the primary screen's width and height are reported; every other metric is 0.
	switch (nIndex) {
	case SM_CXSCREEN:
		return screen->geometry().width();
	case SM_CYSCREEN:
		return screen->geometry().height();
	default:
		return 0;
	}
}
