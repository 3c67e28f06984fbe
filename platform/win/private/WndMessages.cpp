#include "win/Wnd.h"

#include "win/TestSeams.h"
#include "win/Thread.h"
#include "win/private/CaptionDrag.h"
#include "win/private/PointerShape.h"
#include "win/private/SessionEnd.h"
#include "win/private/ThreadQueue.h"
#include "win/private/WidgetText.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowRegistry.h"

#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <cwchar>
#include <vector>

using orvane::win::ApplyWidgetText;
using orvane::win::ReadWidgetText;
using orvane::win::WindowAccess;
using orvane::win::WindowRegistry;

// ---- the message path: queued and sent messages, the maps, the defaults, modal runs ----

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
	return Dispatch(*window, message, wParam, lParam);
}

LRESULT WindowAccess::Dispatch(CWnd &window, UINT message, WPARAM wParam, LPARAM lParam)
{
	t_frames.push_back(Frame{&window, message, wParam, lParam});
	LRESULT result = 0;
	try {
		result = window.WindowProc(message, wParam, lParam);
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
	case WM_SETCURSOR:
		orvane::win::GiveBackOwnPointerShape(m_widget);
		return FALSE;
	case WM_NCLBUTTONDOWN:
		if (UINT(wParam) == HTCAPTION)
			orvane::win::CaptionDrag::Begin(m_widget, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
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

int CWnd::RunModalLoop(DWORD)
{
	if (!m_hWnd)
		return -1;
	if (orvane::win::SessionHasEnded())
		return IDCANCEL; // nobody is there to answer any more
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
void CWnd::OnWindowPosChanging(WINDOWPOS *) { Default(); }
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
BOOL CWnd::OnSetCursor(CWnd *, UINT, UINT) { return BOOL(Default()); }
BOOL CWnd::OnEraseBkgnd(CDC *) { return BOOL(Default()); }
void CWnd::OnDrawClipboard() { Default(); }
void CWnd::OnChangeCbChain(HWND, HWND) { Default(); }
