#include "win/Wnd.h"

#include "win/layers_only/QtBridge.h"
#include "win/private/ThreadQueue.h"
#include "win/private/TimerHub.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowRegistry.h"
#include "win/Region.h"
#include "win/TestSeams.h"
#include "win/Thread.h"
#include "win/WinThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>
#include <cwchar>
#include <vector>

using orvane::win::WindowAccess;
using orvane::win::WindowRegistry;

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// The message each window is handling now (innermost last), for Default().
struct Frame {
	CWnd *window;
	UINT message;
	WPARAM wParam;
	LPARAM lParam;
};
thread_local std::vector<Frame> t_frames;

// Windows in a modal run on this thread, innermost last.
thread_local std::vector<HWND> t_modal;

ModalRunHook &modalHook()
{
	static ModalRunHook hook;
	return hook;
}

QString ToQt(const CString &text) { return QString::fromWCharArray(text.GetString(), text.GetLength()); }
CString FromQt(const QString &text) { return CString(text.toStdWString()); }

void ApplyWidgetText(QWidget *widget, const CString &text)
{
	if (!widget)
		return;
	const QString qt = ToQt(text);
	if (auto *edit = qobject_cast<QLineEdit *>(widget))
		edit->setText(qt);
	else if (auto *button = qobject_cast<QAbstractButton *>(widget))
		button->setText(qt);
	else if (auto *label = qobject_cast<QLabel *>(widget))
		label->setText(qt);
	else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
		if (combo->isEditable())
			combo->setEditText(qt);
	} else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
		plain->setPlainText(qt);
	else if (auto *rich = qobject_cast<QTextEdit *>(widget))
		rich->setPlainText(qt);
	else if (widget->isWindow())
		widget->setWindowTitle(qt);
}

// Editable widgets hold their own text; for the others the window's recorded text is the text.
bool ReadWidgetText(const QWidget *widget, CString &text)
{
	if (auto *edit = qobject_cast<const QLineEdit *>(widget))
		text = FromQt(edit->text());
	else if (auto *combo = qobject_cast<const QComboBox *>(widget))
		text = FromQt(combo->currentText());
	else if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
		text = FromQt(plain->toPlainText());
	else if (auto *rich = qobject_cast<const QTextEdit *>(widget))
		text = FromQt(rich->toPlainText());
	else
		return false;
	return true;
}

bool ModalDialogKey(MSG &msg)
{
	if (msg.message != WM_KEYDOWN || msg.wParam != WPARAM(VK_ESCAPE) || t_modal.empty())
		return false;
	HWND modal = t_modal.back();
	if (msg.hwnd != modal && !IsChild(modal, msg.hwnd))
		return false;
	SendMessage(modal, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), 0), 0);
	return true;
}

} // namespace

ModalRunHook SetModalRunHook(ModalRunHook hook)
{
	ModalRunHook previous = std::move(modalHook());
	modalHook() = std::move(hook);
	return previous;
}

namespace orvane::win {

bool WindowAccess::PreTranslate(MSG &msg)
{
	ThreadQueue *queue = ThreadQueue::Current();
	bool consumed = queue && queue->preTranslate ? queue->preTranslate(msg) : CWnd::WalkPreTranslateTree(nullptr, &msg);
	return consumed || ModalDialogKey(msg);
}

void WindowAccess::DeliverQueued(MSG &msg)
{
	if (!WindowRegistry::IsLive(msg.hwnd))
		return;
	if (PreTranslate(msg))
		return;
	Call(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

LRESULT WindowAccess::Call(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	CWnd *window = WindowRegistry::Find(hWnd);
	if (!window)
		return 0;
	const DWORD thread = WindowRegistry::ThreadOf(hWnd);
	if (thread != GetCurrentThreadId()) {
		// Another thread's window: run it there and wait, as SendMessage does across threads.
		ThreadQueue *queue = WindowRegistry::QueueOfThread(thread);
		if (!queue)
			return 0;
		LRESULT result = 0;
		QMetaObject::invokeMethod(
			queue, [&] { result = Call(hWnd, message, wParam, lParam); }, Qt::BlockingQueuedConnection);
		return result;
	}
	t_frames.push_back(Frame{window, message, wParam, lParam});
	LRESULT result = 0;
	try {
		result = window->WindowProc(message, wParam, lParam);
	} catch (...) {
		result = 0;
	}
	t_frames.pop_back();
	return result;
}

void WindowAccess::WidgetGone(CWnd *window, QWidget *widget)
{
	if (window->m_widget != widget)
		return;
	window->m_widget = nullptr;
	if (window->m_hWnd)
		WindowRegistry::SetWidget(window->m_hWnd, nullptr);
	if (!window->m_destroying)
		window->DestroyWindow();
}

} // namespace orvane::win

CWnd::~CWnd()
{
	if (m_hWnd)
		CWnd::DestroyWindow();
}

CWnd *CWnd::FromHandle(HWND hWnd) { return WindowRegistry::Find(hWnd); }

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
	CWnd *pParentWnd, UINT nID, void *)
{
	return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
	int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
	return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, CRect(x, y, x + nWidth, y + nHeight),
		FromHandle(hWndParent), UINT(reinterpret_cast<std::uintptr_t>(nIDorHMenu)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
	const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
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
	if (!PreCreateWindow(cs))
		return FALSE;

	CWnd *parent = FromHandle(cs.hwndParent);
	QWidget *parentWidget = parent ? parent->m_widget : nullptr;
	const DWORD style = DWORD(cs.style);
	m_hWnd = WindowRegistry::Register(this);
	m_style = style & ~(WS_VISIBLE | WS_DISABLED);
	m_exStyle = cs.dwExStyle;
	m_id = UINT(reinterpret_cast<std::uintptr_t>(cs.hMenu));
	m_className = cs.lpszClass ? cs.lpszClass : L"";
	m_text = cs.lpszName ? cs.lpszName : L"";
	m_hWndParent = parent ? parent->m_hWnd : nullptr;
	m_lastSize = SIZE{};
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
	const bool child = (style & WS_CHILD) && parentWidget;
	if (child) {
		if (widget->parentWidget() != parentWidget)
			widget->setParent(parentWidget);
	} else {
		Qt::WindowFlags flags = (m_exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
		if ((style & WS_CAPTION) != WS_CAPTION)
			flags |= Qt::FramelessWindowHint;
		if (m_exStyle & WS_EX_TOPMOST)
			flags |= Qt::WindowStaysOnTopHint;
		widget->setParent(parentWidget, flags);
	}
	widget->hide();
	widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
	if (!m_text.IsEmpty())
		ApplyWidgetText(widget, m_text);
	if (style & WS_DISABLED)
		widget->setEnabled(false);
	if (m_exStyle & WS_EX_TRANSPARENT)
		widget->setAttribute(Qt::WA_TransparentForMouseEvents);

	const HWND hWnd = m_hWnd;
	LRESULT created = WindowAccess::Call(hWnd, WM_CREATE, 0, LPARAM(reinterpret_cast<std::uintptr_t>(&cs)));
	if (!::IsWindow(hWnd))
		return FALSE;
	if (created == -1) {
		DestroyWindow();
		return FALSE;
	}
	m_lastSize = SIZE{widget->width(), widget->height()};
	WindowAccess::Call(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(widget->width()), WORD(widget->height())));
	if (::IsWindow(hWnd))
		WindowAccess::Call(hWnd, WM_MOVE, 0, MAKELPARAM(WORD(short(cs.x)), WORD(short(cs.y))));
	if (::IsWindow(hWnd) && (style & WS_VISIBLE))
		ShowWindow(SW_SHOW);
	return ::IsWindow(hWnd);
}

QWidget *CWnd::CreateBackingWidget(QWidget *parent, const CREATESTRUCT &)
{
	return new orvane::win::WindowBridge<QWidget>(this, parent);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT &) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow()
{
	if (!m_hWnd)
		return FALSE;
	if (m_destroying)
		return TRUE;
	m_destroying = true;
	const HWND hWnd = m_hWnd;
	if (m_modalLoop)
		EndModalLoop(-1);
	m_modalLoop = nullptr;
	m_modalEndPending = false;

	WindowAccess::Call(hWnd, WM_DESTROY, 0, 0);
	const std::vector<HWND> children = m_children;
	for (HWND child : children) {
		if (CWnd *window = FromHandle(child))
			window->DestroyWindow();
	}
	m_children.clear();
	orvane::win::TimerHub::Instance()->KillAll(hWnd);
	if (CWnd *parent = FromHandle(m_hWndParent))
		std::erase(parent->m_children, hWnd);

	if (QWidget *widget = m_widget) {
		m_widget = nullptr;
		if (auto *bridge = dynamic_cast<orvane::win::BridgeBase *>(widget))
			bridge->DetachWindow();
		widget->hide();
		// Deleted from the event loop: the window may be destroyed from inside one of its widget's events.
		widget->deleteLater();
	}
	// From here on the handle names no window: posts fail and timers are gone. WM_NCDESTROY is the last message.
	t_frames.push_back(Frame{this, WM_NCDESTROY, 0, 0});
	WindowRegistry::Unregister(hWnd);
	try {
		WindowProc(WM_NCDESTROY, 0, 0);
	} catch (...) {
	}
	t_frames.pop_back();
	m_hWnd = nullptr;
	m_hWndParent = nullptr;
	m_destroying = false;
	// The thread's main window going away ends the thread's message loop.
	if (CWinThread *thread = CWinThread::Current(); thread && thread->m_pMainWnd == this) {
		thread->m_pMainWnd = nullptr;
		PostQuitMessage(0);
	}
	PostNcDestroy();
	return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
	return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
	return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	LRESULT result = 0;
	if (!OnWndMsg(message, wParam, lParam, &result))
		result = DefWindowProc(message, wParam, lParam);
	return result;
}

// The search order for a message reaching this window, in one place:
//  1. WM_COMMAND goes to OnCommand and WM_NOTIFY to OnNotify first (virtual, so a class may look at them
//     before any map). Their own implementations:
//     a. reflect the notification to the control that sent it (the handle in lParam, or NMHDR::hwndFrom):
//        the control's OnChildNotify searches the control's map, its class first and then each base class,
//        for an ON_CONTROL_REFLECT / ON_NOTIFY_REFLECT entry of the code; a match handles the message;
//     b. otherwise search this window's map, its class first and then each base class, for an ON_COMMAND /
//        ON_CONTROL / ON_BN_CLICKED ... entry (code and id) or an ON_NOTIFY entry (code and id).
//  2. Then (any other message, or a command or notification that step 1 left) this window's map, its class
//     first and then each base class, for an entry of the message itself (ON_WM_..., ON_MESSAGE,
//     ON_REGISTERED_MESSAGE). Within one class's table the first matching entry wins.
//  3. Nothing found: FALSE, and WindowProc hands the message to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
	LRESULT result = 0;
	if (message == WM_COMMAND) {
		if (OnCommand(wParam, lParam)) {
			if (pResult)
				*pResult = 0;
			return TRUE;
		}
	} else if (message == WM_NOTIFY) {
		if (OnNotify(wParam, lParam, &result)) {
			if (pResult)
				*pResult = result;
			return TRUE;
		}
	}
	const AFX_MSGMAP_ENTRY *entry = AfxFindMessageEntry(GetMessageMap(), AfxMapKind::Message, message, 0, 0);
	if (!entry)
		return FALSE;
	result = entry->pfn(this, message, wParam, lParam, 0);
	if (pResult)
		*pResult = result;
	return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
	const UINT id = LOWORD(wParam);
	const UINT code = HIWORD(wParam);
	const HWND control = reinterpret_cast<HWND>(std::uintptr_t(lParam));
	if (control && control != m_hWnd) {
		if (CWnd *window = FromHandle(control)) {
			LRESULT result = 0;
			if (window->OnChildNotify(WM_COMMAND, wParam, lParam, &result))
				return TRUE;
		}
	}
	const AFX_MSGMAP_ENTRY *entry = AfxFindMessageEntry(GetMessageMap(), AfxMapKind::Command, WM_COMMAND, code, id);
	if (!entry)
		return FALSE;
	entry->pfn(this, WM_COMMAND, wParam, lParam, id);
	return TRUE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
	const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
	if (!header)
		return FALSE;
	if (header->hwndFrom && header->hwndFrom != m_hWnd) {
		if (CWnd *window = FromHandle(header->hwndFrom)) {
			if (window->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
				return TRUE;
		}
	}
	const UINT id = UINT(header->idFrom);
	const AFX_MSGMAP_ENTRY *entry =
		AfxFindMessageEntry(GetMessageMap(), AfxMapKind::Notify, WM_NOTIFY, header->code, id);
	if (!entry)
		return FALSE;
	LRESULT result = entry->pfn(this, WM_NOTIFY, wParam, lParam, id);
	if (pResult)
		*pResult = result;
	return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
	const AFX_MSGMAP_ENTRY *entry = nullptr;
	if (message == WM_COMMAND)
		entry = AfxFindMessageEntry(GetMessageMap(), AfxMapKind::CommandReflect, WM_COMMAND, HIWORD(wParam), 0);
	else if (message == WM_NOTIFY && lParam)
		entry = AfxFindMessageEntry(GetMessageMap(), AfxMapKind::NotifyReflect, WM_NOTIFY,
			reinterpret_cast<const NMHDR *>(lParam)->code, 0);
	if (!entry)
		return FALSE;
	LRESULT result = entry->pfn(this, message, wParam, lParam, UINT(GetDlgCtrlID()));
	if (pResult)
		*pResult = result;
	return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	if (WindowAccess::RunPendingQtDefault(this, message))
		return 0;
	switch (message) {
	case WM_CLOSE:
		if (IsModal())
			SendMessage(WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), 0), 0);
		else
			DestroyWindow();
		return 0;
	case WM_COMMAND:
		if (HIWORD(wParam) == 0 && IsModal()) {
			if (LOWORD(wParam) == IDOK)
				OnOK();
			else if (LOWORD(wParam) == IDCANCEL)
				OnCancel();
		}
		return 0;
	case WM_SYSCOMMAND:
		switch (UINT(wParam) & 0xFFF0) {
		case SC_CLOSE:
			SendMessage(WM_CLOSE);
			break;
		case SC_MINIMIZE:
			ShowWindow(SW_MINIMIZE);
			break;
		case SC_MAXIMIZE:
			ShowWindow(SW_MAXIMIZE);
			break;
		case SC_RESTORE:
			ShowWindow(SW_RESTORE);
			break;
		default:
			break;
		}
		return 0;
	case WM_SETTEXT:
		m_text = reinterpret_cast<LPCWSTR>(lParam);
		ApplyWidgetText(m_widget, m_text);
		return TRUE;
	case WM_GETTEXTLENGTH: {
		CString text = m_text;
		if (m_widget)
			ReadWidgetText(m_widget, text);
		return text.GetLength();
	}
	case WM_GETTEXT: {
		auto *buffer = reinterpret_cast<LPWSTR>(lParam);
		const int size = int(wParam);
		if (!buffer || size <= 0)
			return 0;
		CString text = m_text;
		if (m_widget)
			ReadWidgetText(m_widget, text);
		const int count = std::min(size - 1, text.GetLength());
		std::wmemcpy(buffer, text.GetString(), size_t(count));
		buffer[count] = L'\0';
		return count;
	}
	default:
		return 0;
	}
}

BOOL CWnd::PreTranslateMessage(MSG *) { return FALSE; }

LRESULT CWnd::Default()
{
	for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it) {
		if (it->window == this)
			return DefWindowProc(it->message, it->wParam, it->lParam);
	}
	return 0;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG *pMsg)
{
	if (!pMsg)
		return FALSE;
	for (HWND hWnd = pMsg->hwnd; hWnd;) {
		CWnd *window = FromHandle(hWnd);
		if (!window)
			break;
		const HWND parent = window->m_hWndParent;
		if (window->PreTranslateMessage(pMsg))
			return TRUE;
		if (hWnd == hWndStop)
			break;
		hWnd = parent;
	}
	return FALSE;
}

int CWnd::SetDlgCtrlID(int nID)
{
	int previous = int(m_id);
	m_id = UINT(nID);
	return previous;
}

CWnd *CWnd::GetDlgItem(int nID) const
{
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
		const bool visible = !m_widget->isHidden();
		QWidget *parentWidget = pWndNewParent ? pWndNewParent->m_widget : nullptr;
		if ((m_style & WS_CHILD) && parentWidget)
			m_widget->setParent(parentWidget);
		else
			m_widget->setParent(parentWidget, m_widget->windowFlags() | Qt::Window);
		m_widget->setVisible(visible);
	}
	return previous;
}

CWnd *CWnd::GetTopLevelParent() const
{
	const CWnd *window = this;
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
	const DWORD after = (before & ~dwRemove) | dwAdd;
	if ((before ^ after) & WS_VISIBLE)
		ShowWindow((after & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
	if ((before ^ after) & WS_DISABLED)
		EnableWindow(!(after & WS_DISABLED));
	m_style = after & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
	return before != after;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
	if (!m_hWnd)
		return FALSE;
	const DWORD before = m_exStyle;
	const DWORD after = (before & ~dwRemove) | dwAdd;
	if ((before ^ after) & WS_EX_TOPMOST)
		SetWindowPos((after & WS_EX_TOPMOST) ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	if (m_widget)
		m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, after & WS_EX_TRANSPARENT);
	m_exStyle = after;
	return before != after;
}

void CWnd::SetWindowText(LPCTSTR lpszString) { SendMessage(WM_SETTEXT, 0, LPARAM(lpszString ? lpszString : L"")); }

void CWnd::GetWindowText(CString &rString) const { rString = GetWindowTextString(); }

CString CWnd::GetWindowTextString() const
{
	if (!m_hWnd)
		return CString();
	const int length = GetWindowTextLength();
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
	m_widget->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
	if (bRepaint)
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
			const bool visible = m_widget->isVisible();
			if (bool(m_widget->windowFlags() & Qt::WindowStaysOnTopHint) != topmost) {
				m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
				if (visible) {
					m_widget->setAttribute(Qt::WA_ShowWithoutActivating, bool(nFlags & SWP_NOACTIVATE));
					m_widget->show();
					m_widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
				}
			}
			m_exStyle = topmost ? (m_exStyle | WS_EX_TOPMOST) : (m_exStyle & ~WS_EX_TOPMOST);
			if (topmost)
				m_widget->raise();
		} else if (pWndInsertAfter == &wndBottom) {
			m_widget->lower();
		} else if (pWndInsertAfter == nullptr || pWndInsertAfter == &wndTop) {
			m_widget->raise();
		} else if (QWidget *above = orvane::win::WidgetOf(pWndInsertAfter); above && above->parentWidget() == m_widget->parentWidget()) {
			m_widget->stackUnder(above);
		}
	}
	if (!(nFlags & SWP_NOMOVE) && !(nFlags & SWP_NOSIZE))
		m_widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
	else if (!(nFlags & SWP_NOMOVE))
		m_widget->move(x, y);
	else if (!(nFlags & SWP_NOSIZE))
		m_widget->resize(std::max(cx, 0), std::max(cy, 0));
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
	m_widget->move(area.x() + (area.width() - m_widget->width()) / 2, area.y() + (area.height() - m_widget->height()) / 2);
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

BOOL CWnd::IsWindow() const { return ::IsWindow(m_hWnd); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
	return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

int CWnd::RunModalLoop(DWORD)
{
	if (!m_hWnd)
		return -1;
	if (m_modalEndPending) {
		m_modalEndPending = false;
		return m_nModalResult;
	}
	const HWND hWnd = m_hWnd;
	if (m_widget && m_widget->isHidden()) {
		if (m_widget->isWindow())
			m_widget->setWindowModality(Qt::ApplicationModal);
		ShowWindow(SW_SHOW);
	}
	QEventLoop loop;
	m_modalLoop = &loop;
	t_modal.push_back(hWnd);
	if (ModalRunHook hook = modalHook())
		hook(*this);
	int result = -1;
	if (FromHandle(hWnd) == this) {
		if (m_modalEndPending)
			result = m_nModalResult;
		else
			result = loop.exec(QEventLoop::DialogExec);
	}
	std::erase(t_modal, hWnd);
	// The window may have been destroyed (and its object deleted) during the run.
	if (FromHandle(hWnd) == this) {
		m_modalLoop = nullptr;
		m_modalEndPending = false;
	}
	return result;
}

void CWnd::EndModalLoop(int nResult)
{
	m_nModalResult = nResult;
	m_modalEndPending = true;
	if (m_modalLoop)
		m_modalLoop->exit(nResult);
}

INT_PTR CWnd::DoModal()
{
	bool created = false;
	if (!m_hWnd) {
		if (!CreateEx(0, L"#32770", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 320, 200), nullptr, 0))
			return -1;
		created = true;
		CenterWindow();
	}
	const HWND hWnd = m_hWnd;
	const int result = RunModalLoop();
	if (FromHandle(hWnd) == this) {
		ShowWindow(SW_HIDE);
		if (created)
			DestroyWindow();
	}
	return result;
}

void CWnd::EndDialog(int nResult) { EndModalLoop(nResult); }
void CWnd::OnOK() { EndDialog(IDOK); }
void CWnd::OnCancel() { EndDialog(IDCANCEL); }

int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd *) { Default(); }
void CWnd::OnKillFocus(CWnd *) { Default(); }
void CWnd::OnActivate(UINT, CWnd *, BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnContextMenu(CWnd *, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC *) { return BOOL(Default()); }
void CWnd::OnDrawClipboard() { Default(); }
void CWnd::OnChangeCbChain(HWND, HWND) { Default(); }
