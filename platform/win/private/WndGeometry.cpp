#include "win/Wnd.h"

#include "win/Region.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/NetWmState.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowPosChanging.h"
#include "win/private/WindowRegistry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

using orvane::win::WindowAccess;
using orvane::win::WindowRegistry;

namespace orvane::win {

namespace {
// The window whose asked-for place is being applied (one at a time on the user-interface thread).
thread_local HWND t_applying = nullptr;
} // namespace

WINDOWPOS AskWindowPos(HWND hWnd, int x, int y, int cx, int cy, UINT flags)
{
	WINDOWPOS pos;
	pos.hwnd = hWnd;
	pos.x = x;
	pos.y = y;
	pos.cx = cx;
	pos.cy = cy;
	pos.flags = flags;
	if (IsWindow(hWnd))
		WindowAccess::Call(hWnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
	return pos;
}

void SizeHiddenWindow(CWnd &window, QWidget *widget)
{
	// Qt holds a hidden widget's resize event back until it shows; a window is told its new size at once.
	if (!widget || widget->isVisible() || !IsWindow(window.m_hWnd))
		return;
	SIZE &last = WindowAccess::LastSize(window);
	if (last.cx == widget->width() && last.cy == widget->height())
		return;
	last = SIZE{widget->width(), widget->height()};
	WindowAccess::Call(window.m_hWnd, WM_SIZE, SIZE_RESTORED,
	                   MAKELPARAM(WORD(widget->width()), WORD(widget->height())));
}

void SetStaysOnTop(QWidget &window, bool onTop)
{
	const Qt::WindowFlags flags =
	    onTop ? (window.windowFlags() | Qt::WindowStaysOnTopHint) : (window.windowFlags() & ~Qt::WindowStaysOnTopHint);
	QWindow *native = window.windowHandle();
	if (!native || !native->handle()) {
		// No native window yet: it is made with the flag.
		window.setWindowFlags(flags);
		return;
	}
	// Changing a widget's flags re-creates its native window (a new X window: mapped anew, its place, focus and
	// task-bar entry lost), and so does a native window whose stays-on-top flag changed, the next time it shows.
	// On X11 the window manager's "above" state is set directly, and Qt's flags are left as the window was made;
	// the widget is only told. A window made on top that leaves it goes through Qt, which would otherwise put the
	// state back whenever it maps the window.
	window.overrideWindowFlags(flags);
	const bool madeOnTop = native->flags() & Qt::WindowStaysOnTopHint;
	if ((onTop || !madeOnTop) && SetNetWmAbove(native->winId(), onTop))
		return;
	native->setFlags(flags);
}

namespace {
// Puts a window shown while kept off the screen on the screen, once no pop-up runs (hiding and showing it again
// would close the pop-up).
void PutOnScreen(QPointer<QWidget> widget)
{
	if (!widget || !widget->testAttribute(Qt::WA_DontShowOnScreen))
		return;
	if (QApplication::activePopupWidget()) {
		QTimer::singleShot(10, widget, [widget] { PutOnScreen(widget); });
		return;
	}
	widget->setAttribute(Qt::WA_DontShowOnScreen, false);
	if (widget->isVisible()) {
		widget->hide();
		widget->show();
	}
}
} // namespace

void ShowCreatedWindow(CWnd &window)
{
	QWidget *widget = WidgetOf(&window);
	if (!widget || !widget->isWindow()) {
		window.ShowWindow(SW_SHOW);
		return;
	}
	// Visible for the program at once; on screen only when it is still visible once the loop runs.
	widget->setAttribute(Qt::WA_DontShowOnScreen, true);
	window.ShowWindow(SW_SHOW);
	QPointer<QWidget> shown(widget);
	QTimer::singleShot(0, widget, [shown] { PutOnScreen(shown); });
}

ApplyingAskedPos::ApplyingAskedPos(HWND hWnd) : m_hWnd(hWnd), m_previous(t_applying) { t_applying = hWnd; }
ApplyingAskedPos::~ApplyingAskedPos() { t_applying = m_previous; }
bool ApplyingAskedPos::IsApplying(HWND hWnd) { return hWnd && t_applying == hWnd; }

} // namespace orvane::win

// ---- showing and geometry ----

BOOL CWnd::ShowWindow(int nCmdShow)
{
	if (!m_widget)
		return FALSE;
	const HWND hWnd = m_hWnd;
	const bool wasVisible = !m_widget->isHidden();
	const bool show = nCmdShow != SW_HIDE;
	if (show != wasVisible) {
		WindowAccess::Call(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
		if (!m_widget)
			return wasVisible;
	}
	const bool window = m_widget->isWindow();
	switch (nCmdShow) {
	case SW_HIDE:
		m_widget->hide();
		break;
	case SW_SHOWMINIMIZED:
	case SW_MINIMIZE:
	case SW_SHOWMINNOACTIVE:
		if (window)
			m_widget->showMinimized();
		else
			m_widget->show();
		break;
	case SW_SHOWMAXIMIZED:
		if (window)
			m_widget->showMaximized();
		else
			m_widget->show();
		break;
	case SW_SHOWNORMAL:
	case SW_RESTORE:
		if (window)
			m_widget->showNormal();
		else
			m_widget->show();
		break;
	case SW_SHOWNA:
	case SW_SHOWNOACTIVATE:
		m_widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
		m_widget->show();
		m_widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
		break;
	default:
		m_widget->show();
		break;
	}
	return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable)
{
	if (!m_widget)
		return FALSE;
	const bool wasDisabled = m_widget->testAttribute(Qt::WA_ForceDisabled);
	if (wasDisabled == !bEnable)
		return wasDisabled;
	m_widget->setEnabled(bEnable);
	if (!bEnable) {
		// Qt disables a widget's owned windows with it; a disabled owner leaves them as they were (a modal
		// window disables its owner while it runs).
		for (QWidget *owned : m_widget->findChildren<QWidget *>())
			if (owned->isWindow() && !owned->testAttribute(Qt::WA_ForceDisabled))
				owned->setEnabled(true);
	}
	WindowAccess::Call(m_hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
	return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }
BOOL CWnd::IsIconic() const { return m_widget && m_widget->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_widget && m_widget->isMaximized(); }

CWnd *CWnd::SetFocus()
{
	CWnd *previous = GetFocus();
	if (m_widget) {
		if (m_widget->window() && !m_widget->window()->isActiveWindow() && m_widget->window()->isVisible())
			m_widget->window()->activateWindow();
		m_widget->setFocus(Qt::OtherFocusReason);
	}
	return previous;
}

CWnd *CWnd::GetFocus()
{
	QWidget *focus = QApplication::focusWidget();
	return focus ? orvane::win::WindowOfWidget(focus) : nullptr;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
	if (!m_widget)
		return;
	const HWND hWnd = m_hWnd;
	const WINDOWPOS pos = orvane::win::AskWindowPos(hWnd, x, y, nWidth, nHeight, SWP_NOZORDER);
	if (!m_widget)
		return;
	const orvane::win::ApplyingAskedPos applying(hWnd);
	m_widget->setGeometry(pos.x, pos.y, std::max(pos.cx, 0), std::max(pos.cy, 0));
	orvane::win::SizeHiddenWindow(*this, m_widget);
	if (bRepaint && m_widget)
		m_widget->update();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
	if (lpRect)
		MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
	if (!m_widget)
		return FALSE;
	if (!(nFlags & SWP_NOZORDER)) {
		const bool window = m_widget->isWindow();
		if (window && (pWndInsertAfter == &wndTopMost || pWndInsertAfter == &wndNoTopMost)) {
			const bool topmost = pWndInsertAfter == &wndTopMost;
			if (bool(m_widget->windowFlags() & Qt::WindowStaysOnTopHint) != topmost)
				orvane::win::SetStaysOnTop(*m_widget, topmost);
			m_exStyle = topmost ? (m_exStyle | WS_EX_TOPMOST) : (m_exStyle & ~WS_EX_TOPMOST);
			if (topmost)
				m_widget->raise();
		} else if (pWndInsertAfter == &wndBottom) {
			m_widget->lower();
		} else if (pWndInsertAfter == nullptr || pWndInsertAfter == &wndTop) {
			m_widget->raise();
		} else if (QWidget *above = orvane::win::WidgetOf(pWndInsertAfter);
		           above && above->parentWidget() == m_widget->parentWidget()) {
			m_widget->stackUnder(above);
		}
	}
	if ((nFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
		// The window sees the whole proposal, with the current place or size where the flags leave it.
		const QRect now = m_widget->geometry();
		const HWND hWnd = m_hWnd;
		const WINDOWPOS pos = orvane::win::AskWindowPos(
		    hWnd, (nFlags & SWP_NOMOVE) ? now.x() : x, (nFlags & SWP_NOMOVE) ? now.y() : y,
		    (nFlags & SWP_NOSIZE) ? now.width() : cx, (nFlags & SWP_NOSIZE) ? now.height() : cy, nFlags);
		if (!m_widget)
			return FALSE;
		const orvane::win::ApplyingAskedPos applying(hWnd);
		if (!(pos.flags & SWP_NOMOVE) && !(pos.flags & SWP_NOSIZE))
			m_widget->setGeometry(pos.x, pos.y, std::max(pos.cx, 0), std::max(pos.cy, 0));
		else if (!(pos.flags & SWP_NOMOVE))
			m_widget->move(pos.x, pos.y);
		else if (!(pos.flags & SWP_NOSIZE))
			m_widget->resize(std::max(pos.cx, 0), std::max(pos.cy, 0));
		orvane::win::SizeHiddenWindow(*this, m_widget);
		if (!m_widget)
			return FALSE;
	}
	if (nFlags & SWP_SHOWWINDOW)
		ShowWindow(SW_SHOWNA);
	else if (nFlags & SWP_HIDEWINDOW)
		ShowWindow(SW_HIDE);
	return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
	if (!lpRect)
		return;
	*lpRect = m_widget ? RECT{0, 0, m_widget->width(), m_widget->height()} : RECT{};
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
	if (!lpRect)
		return;
	if (!m_widget) {
		*lpRect = RECT{};
		return;
	}
	QPoint origin = m_widget->isWindow() ? m_widget->geometry().topLeft() : m_widget->mapToGlobal(QPoint(0, 0));
	*lpRect = RECT{origin.x(), origin.y(), origin.x() + m_widget->width(), origin.y() + m_widget->height()};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
	if (!lpPoint || !m_widget)
		return;
	QPoint p = m_widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
	*lpPoint = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
	if (!lpRect)
		return;
	POINT topLeft{lpRect->left, lpRect->top};
	POINT bottomRight{lpRect->right, lpRect->bottom};
	ScreenToClient(&topLeft);
	ScreenToClient(&bottomRight);
	*lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
	if (!lpPoint || !m_widget)
		return;
	QPoint p = m_widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
	*lpPoint = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
	if (!lpRect)
		return;
	POINT topLeft{lpRect->left, lpRect->top};
	POINT bottomRight{lpRect->right, lpRect->bottom};
	ClientToScreen(&topLeft);
	ClientToScreen(&bottomRight);
	*lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::CenterWindow(CWnd *pAlternateOwner)
{
	if (!m_widget)
		return;
	CWnd *owner = pAlternateOwner ? pAlternateOwner : GetParent();
	QRect area;
	if (owner && owner->m_widget && m_widget->isWindow()) {
		CRect rect;
		owner->GetWindowRect(&rect);
		area = QRect(rect.left, rect.top, rect.Width(), rect.Height());
	} else if (!m_widget->isWindow() && m_widget->parentWidget()) {
		area = m_widget->parentWidget()->rect();
	} else if (QScreen *screen = QGuiApplication::primaryScreen()) {
		area = screen->availableGeometry();
	}
	m_widget->move(area.x() + (area.width() - m_widget->width()) / 2,
	               area.y() + (area.height() - m_widget->height()) / 2);
}

BOOL CWnd::BringWindowToTop()
{
	if (!m_widget)
		return FALSE;
	m_widget->raise();
	return TRUE;
}

BOOL CWnd::SetForegroundWindow()
{
	if (!m_widget)
		return FALSE;
	m_widget->window()->raise();
	m_widget->window()->activateWindow();
	return TRUE;
}

void CWnd::Invalidate(BOOL) { InvalidateRect(nullptr); }

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
	if (!m_widget)
		return;
	if (lpRect)
		m_widget->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
	else
		m_widget->update();
}

void CWnd::UpdateWindow()
{
	if (m_widget && m_widget->isVisible())
		m_widget->repaint();
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
	if (!m_widget)
		return 0;
	if (!hRgn) {
		m_widget->clearMask();
	} else {
		// The window owns the region from here on (as on Windows): keep its shape, release the handle.
		m_widget->setMask(orvane::win::RegionOf(hRgn));
		DeleteObject(hRgn);
	}
	if (bRedraw)
		m_widget->update();
	return 1;
}
