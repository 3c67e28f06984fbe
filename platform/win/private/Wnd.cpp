/*
 * Creates and destroys windows backed by Qt widgets and keeps their parent, child and style
 * bookkeeping. CreateEx fills a CREATESTRUCT, lets PreCreateWindow edit it, registers a handle,
 * builds the backing widget and maps the styles to Qt flags. It then sends WM_CREATE, WM_SIZE and
 * WM_MOVE, checking the handle after each, since a handler may destroy the window. DestroyWindow
 * sends WM_DESTROY, destroys the children, kills timers, hides the widget and deletes it later,
 * unregisters the handle, and only then sends WM_NCDESTROY and calls PostNcDestroy. Visible,
 * disabled, minimized and maximized are read from the widget, not kept in m_style.
 */
#include "win/Wnd.h"

#include "win/Thread.h"
#include "win/WinThread.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/TimerHub.h"
#include "win/private/WidgetText.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowRegistry.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <malloc.h>
#include <vector>

namespace {

// The allocator keeps what a top-level window freed (its backing store, its pictures: large blocks it then serves
// from the heap) for reuse, so a burst of windows would stay resident after they closed. Once the windows of a
// burst are deleted, that memory goes back to the system, in one pass.
void GiveFreedMemoryBack()
{
	// Collapses many deletions into one trim on the next event-loop turn: ten windows deleted in
	// one handler schedule a single malloc_trim. Without an application instance nothing is
	// scheduled.
	static bool pending = false;
	if (pending || !QCoreApplication::instance())
		return;
	pending = true;
	QTimer::singleShot(0, QCoreApplication::instance(), [] {
		pending = false;
		malloc_trim(0);
	});
}

} // namespace

using orvane::win::ApplyWidgetText;
using orvane::win::WindowAccess;
using orvane::win::WindowRegistry;

// Markers compared only by address in SetWindowPos; they are never created as windows.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::~CWnd()
{
	// Qualified call: in the destructor only CWnd's own DestroyWindow can run, and the
	// PostNcDestroy it reaches is CWnd's empty one.
	if (m_hWnd)
		CWnd::DestroyWindow();
}

CWnd *CWnd::FromHandle(HWND hWnd) { return WindowRegistry::Find(hWnd); }

namespace {

// A top-level window only has an owner: drawing held back in the owner (WM_SETREDRAW FALSE) does not hold back the
// window's, as on Windows. Qt hands a parent's disabled updates to a widget it is given to, windows too, and lifts
// them later only for children, so a pop-up made while its owner was held back would never paint.
void DrawsOnItsOwn(QWidget &window)
{
	// WA_ForceUpdatesDisabled marks updates turned off on the widget itself; only an inherited
	// hold is lifted.
	if (!window.testAttribute(Qt::WA_ForceUpdatesDisabled))
		window.setUpdatesEnabled(true);
}

} // namespace

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd,
                  UINT nID, void *)
{
	return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
	// The rect is built from origin plus size, e.g. x 10, width 100 gives left 10, right 110; the
	// menu handle is carried as an integer id.
	return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, CRect(x, y, x + nWidth, y + nHeight),
	                FromHandle(hWndParent), UINT(reinterpret_cast<std::uintptr_t>(nIDorHMenu)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                    CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
	// Refuses a second create on a live object, and any create without a QApplication, since
	// widgets need one.
	if (m_hWnd || !qobject_cast<QApplication *>(QCoreApplication::instance()))
		return FALSE;
	CREATESTRUCT cs;
	cs.dwExStyle = dwExStyle;
	cs.lpszClass = lpszClassName;
	cs.lpszName = lpszWindowName;
	cs.style = LONG(dwStyle);
	cs.x = rect.left;
	cs.y = rect.top;
	cs.cx = rect.right - rect.left;
	cs.cy = rect.bottom - rect.top;
	cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
	cs.hMenu = reinterpret_cast<HMENU>(std::uintptr_t(nID));
	cs.lpCreateParams = lpParam;
	// PreCreateWindow may change any field; everything below reads cs, not the arguments.
	if (!PreCreateWindow(cs))
		return FALSE;

	// Looked up again from cs.hwndParent in case PreCreateWindow changed it.
	CWnd *parent = FromHandle(cs.hwndParent);
	QWidget *parentWidget = parent ? parent->m_widget : nullptr;
	const DWORD style = DWORD(cs.style);
	m_hWnd = WindowRegistry::Register(this);
	// WS_VISIBLE and WS_DISABLED are not stored; they are applied below through setEnabled and
	// ShowWindow, and GetStyle reads them back from the widget.
	m_style = style & ~(WS_VISIBLE | WS_DISABLED);
	m_exStyle = cs.dwExStyle;
	m_id = UINT(reinterpret_cast<std::uintptr_t>(cs.hMenu));
	m_className = cs.lpszClass ? cs.lpszClass : L"";
	m_text = cs.lpszName ? cs.lpszName : L"";
	m_hWndParent = parent ? parent->m_hWnd : nullptr;
	m_lastSize = SIZE{};
	// The handle is listed in the parent before the widget exists, so a failed widget has to undo
	// this.
	if (parent)
		parent->m_children.push_back(m_hWnd);

	QWidget *widget = CreateBackingWidget(parentWidget, cs);
	if (!widget) {
		HWND failed = m_hWnd;
		if (parent)
			std::erase(parent->m_children, failed);
		WindowRegistry::Unregister(failed);
		m_hWnd = nullptr;
		m_hWndParent = nullptr;
		return FALSE;
	}
	m_widget = widget;
	WindowRegistry::SetWidget(m_hWnd, widget);
	// WS_CHILD without a parent widget falls through to the top-level branch.
	const bool child = (style & WS_CHILD) && parentWidget;
	if (child) {
		if (widget->parentWidget() != parentWidget)
			widget->setParent(parentWidget);
	} else {
		Qt::WindowFlags flags = (m_exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
		// WS_CAPTION is two bits (WS_BORDER | WS_DLGFRAME); with only one of them set the window
		// is frameless.
		if ((style & WS_CAPTION) != WS_CAPTION)
			flags |= Qt::FramelessWindowHint;
		if (m_exStyle & WS_EX_TOPMOST)
			flags |= Qt::WindowStaysOnTopHint;
		widget->setParent(parentWidget, flags);
		DrawsOnItsOwn(*widget);
	}
	// Kept hidden while geometry and text are set, and shown only at the end when WS_VISIBLE was
	// asked; negative sizes are clamped to 0.
	widget->hide();
	widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
	if (!m_text.IsEmpty())
		ApplyWidgetText(widget, m_text);
	if (style & WS_DISABLED)
		widget->setEnabled(false);
	if (m_exStyle & WS_EX_TRANSPARENT)
		widget->setAttribute(Qt::WA_TransparentForMouseEvents);

	const HWND hWnd = m_hWnd;
	// The handle is copied because a WM_CREATE handler may destroy the window and clear m_hWnd; a
	// result of -1 fails the create.
	LRESULT created = WindowAccess::Call(hWnd, WM_CREATE, 0, LPARAM(reinterpret_cast<std::uintptr_t>(&cs)));
	if (!::IsWindow(hWnd))
		return FALSE;
	if (created == -1) {
		DestroyWindow();
		return FALSE;
	}
	// Recorded before WM_SIZE so SizeHiddenWindow does not report the same size again.
	m_lastSize = SIZE{widget->width(), widget->height()};
	WindowAccess::Call(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(widget->width()), WORD(widget->height())));
	if (::IsWindow(hWnd))
		WindowAccess::Call(hWnd, WM_MOVE, 0, MAKELPARAM(WORD(short(cs.x)), WORD(short(cs.y))));
	if (::IsWindow(hWnd) && (style & WS_VISIBLE))
		ShowWindow(SW_SHOW);
	// TRUE only if no handler destroyed the window.
	return ::IsWindow(hWnd);
}

QWidget *CWnd::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	// The default backing widget; the CREATESTRUCT is not used here.
	return new orvane::win::WindowBridge<QWidget>(this, parent);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT &) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow()
{
	if (!m_hWnd)
		return FALSE;
	// A nested call made while destroying, such as from a WM_DESTROY handler, returns TRUE without
	// repeating the work.
	if (m_destroying)
		return TRUE;
	m_destroying = true;
	const HWND hWnd = m_hWnd;
	if (m_modalLoop)
		EndModalLoop(-1);
	m_modalLoop = nullptr;
	m_modalEndPending = false;

	WindowAccess::Call(hWnd, WM_DESTROY, 0, 0);
	// Iterates a copy, because each child's DestroyWindow erases itself from this list.
	const std::vector<HWND> children = m_children;
	for (HWND child : children) {
		if (CWnd *window = FromHandle(child))
			window->DestroyWindow();
	}
	m_children.clear();
	orvane::win::TimerHub::Instance()->KillAll(hWnd);
	// The parent is found through the registry, so a parent already gone is skipped.
	if (CWnd *parent = FromHandle(m_hWndParent))
		std::erase(parent->m_children, hWnd);

	if (QWidget *widget = m_widget) {
		m_widget = nullptr;
		if (auto *bridge = dynamic_cast<orvane::win::BridgeBase *>(widget))
			bridge->DetachWindow();
		widget->hide();
		// Only top-level windows trigger the memory trim, once deleteLater has actually deleted
		// the widget.
		if (widget->isWindow())
			QObject::connect(widget, &QObject::destroyed, [] { GiveFreedMemoryBack(); });
		// Deleted from the event loop: the window may be destroyed from inside one of its widget's events.
		widget->deleteLater();
	}
	// From here on the handle names no window: posts fail and timers are gone. WM_NCDESTROY is the last message.
	WindowRegistry::Unregister(hWnd);
	// Sent to the object directly, since its handle has just been unregistered.
	WindowAccess::Dispatch(*this, WM_NCDESTROY, 0, 0);
	m_hWnd = nullptr;
	m_hWndParent = nullptr;
	// Cleared so the same object can be created again.
	m_destroying = false;
	// The thread's main window going away ends the thread's message loop.
	if (CWinThread *thread = CWinThread::Current(); thread && thread->m_pMainWnd == this) {
		thread->m_pMainWnd = nullptr;
		PostQuitMessage(0);
	}
	// Called last; no member is touched after it.
	PostNcDestroy();
	return TRUE;
}

int CWnd::SetDlgCtrlID(int nID)
{
	// Returns the previous id; no message is sent.
	int previous = int(m_id);
	m_id = UINT(nID);
	return previous;
}

CWnd *CWnd::GetDlgItem(int nID) const
{
	// Only direct WS_CHILD children, in list order, so among duplicate ids the earliest listed
	// wins.
	for (HWND child : m_children) {
		CWnd *window = FromHandle(child);
		if (window && window->GetDlgCtrlID() == nID && (window->GetStyle() & WS_CHILD))
			return window;
	}
	return nullptr;
}

CWnd *CWnd::GetParent() const { return FromHandle(m_hWndParent); }

CWnd *CWnd::GetNextWindow(UINT nFlag) const
{
	CWnd *parent = GetParent();
	if (!parent || (nFlag != GW_HWNDNEXT && nFlag != GW_HWNDPREV))
		return nullptr;
	// Order is the parent's list order (creation or reparenting), not the Qt stacking: with [A, B,
	// C], B's next is C and A's previous is null.
	const std::vector<HWND> &siblings = parent->m_children;
	auto at = std::find(siblings.begin(), siblings.end(), m_hWnd);
	if (at == siblings.end())
		return nullptr;
	if (nFlag == GW_HWNDNEXT)
		return at + 1 == siblings.end() ? nullptr : FromHandle(*(at + 1));
	return at == siblings.begin() ? nullptr : FromHandle(*(at - 1));
}

CWnd *CWnd::SetParent(CWnd *pWndNewParent)
{
	if (!m_hWnd)
		return nullptr;
	CWnd *previous = GetParent();
	if (previous)
		std::erase(previous->m_children, m_hWnd);
	m_hWndParent = pWndNewParent ? pWndNewParent->m_hWnd : nullptr;
	if (pWndNewParent)
		pWndNewParent->m_children.push_back(m_hWnd);
	if (m_widget) {
		// QWidget::setParent hides the widget, so its visibility is saved here and restored after.
		const bool visible = !m_widget->isHidden();
		QWidget *parentWidget = pWndNewParent ? pWndNewParent->m_widget : nullptr;
		if ((m_style & WS_CHILD) && parentWidget)
			m_widget->setParent(parentWidget);
		else {
			m_widget->setParent(parentWidget, m_widget->windowFlags() | Qt::Window);
			DrawsOnItsOwn(*m_widget);
		}
		m_widget->setVisible(visible);
	}
	return previous;
}

CWnd *CWnd::GetTopLevelParent() const
{
	const CWnd *window = this;
	// A child whose parent handle no longer resolves returns itself.
	while (window && (window->GetStyle() & WS_CHILD)) {
		CWnd *parent = window->GetParent();
		if (!parent)
			break;
		window = parent;
	}
	return const_cast<CWnd *>(window);
}

BOOL CWnd::IsChild(const CWnd *pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }

DWORD CWnd::GetStyle() const
{
	DWORD style = m_style;
	if (m_widget) {
		if (!m_widget->isHidden())
			style |= WS_VISIBLE;
		// Only the widget's own disabling counts, not one inherited from a disabled parent.
		if (m_widget->testAttribute(Qt::WA_ForceDisabled))
			style |= WS_DISABLED;
		if (m_widget->isMinimized())
			style |= WS_MINIMIZE;
		if (m_widget->isMaximized())
			style |= WS_MAXIMIZE;
	}
	return style;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
	if (!m_hWnd)
		return FALSE;
	const DWORD before = GetStyle();
	// Removing WS_VISIBLE from WS_VISIBLE | WS_CHILD hides through SW_HIDE; adding it shows with
	// SW_SHOWNA, without activating.
	const DWORD after = (before & ~dwRemove) | dwAdd;
	if ((before ^ after) & WS_VISIBLE)
		ShowWindow((after & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
	if ((before ^ after) & WS_DISABLED)
		EnableWindow(!(after & WS_DISABLED));
	// The state bits are stripped again, as they are read from the widget.
	m_style = after & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
	return before != after;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
	if (!m_hWnd)
		return FALSE;
	const DWORD before = m_exStyle;
	const DWORD after = (before & ~dwRemove) | dwAdd;
	// A topmost change goes through SetWindowPos, which changes the widget's stays-on-top flag.
	if ((before ^ after) & WS_EX_TOPMOST)
		SetWindowPos((after & WS_EX_TOPMOST) ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	if (m_widget)
		m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, after & WS_EX_TRANSPARENT);
	m_exStyle = after;
	return before != after;
}

// A null string is sent as empty text.
void CWnd::SetWindowText(LPCTSTR lpszString) { SendMessage(WM_SETTEXT, 0, LPARAM(lpszString ? lpszString : L"")); }

void CWnd::GetWindowText(CString &rString) const { rString = GetWindowTextString(); }

CString CWnd::GetWindowTextString() const
{
	if (!m_hWnd)
		return CString();
	const int length = GetWindowTextLength();
	// One extra slot for the terminator; the result is cut to the copied count, and a negative
	// count gives an empty string.
	std::wstring buffer(size_t(length) + 1, L'\0');
	const int copied = int(::SendMessage(m_hWnd, WM_GETTEXT, WPARAM(length + 1), LPARAM(buffer.data())));
	buffer.resize(size_t(std::max(copied, 0)));
	return CString(buffer);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
	return int(::SendMessage(m_hWnd, WM_GETTEXT, WPARAM(nMaxCount), LPARAM(lpszStringBuf)));
}

int CWnd::GetWindowTextLength() const { return int(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL CWnd::IsWindow() const { return ::IsWindow(m_hWnd); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
	// Timers are keyed by the handle; DestroyWindow kills all of them through TimerHub.
	return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
