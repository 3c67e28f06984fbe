// CWnd: a window. Each window has a handle (HWND) and is backed by a Qt widget; Qt input reaches it as Win32
// messages through its message map (win/MessageMap.h), and Qt's own handling of an input event runs only when
// the window leaves the message to DefWindowProc.
//
// Handles are numbers issued by a registry of live windows and never reused, so a stale handle simply names no
// window: functions taking an HWND look it up and fail for a destroyed one, from any thread.
//
// Windows live on the user-interface thread (the thread of the Qt application). PostMessage and
// PostThreadMessage may be called from any thread; everything else on a window belongs to its own thread.
#pragma once

#include "win/CString.h"
#include "win/CmdTarget.h"
#include "win/Geometry.h"
#include "win/Messages.h"

#include <vector>

class QWidget;
class QEventLoop;
class CDC;
namespace orvane::win {
class WindowAccess;
}

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;

class CWnd : public CCmdTarget {
public:
	CWnd() = default;
	// Destroys the window if it still exists (without the derived class's handlers, which are gone by then).
	~CWnd() override;

	HWND m_hWnd = nullptr;
	operator HWND() const { return m_hWnd; }
	HWND GetSafeHwnd() const { return m_hWnd; }
	// The live window of a handle; nullptr for a null, unknown or destroyed handle. User-interface thread only.
	static CWnd *FromHandle(HWND hWnd);
	static CWnd *FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

	// Insert-after markers for SetWindowPos.
	static const CWnd wndTop;
	static const CWnd wndBottom;
	static const CWnd wndTopMost;
	static const CWnd wndNoTopMost;

	// Creation. A window with WS_CHILD and a parent is a child widget; any other window is a top-level widget
	// (owned by pParentWnd when given), frameless unless it has WS_CAPTION. WM_CREATE is sent once the handle
	// and widget exist; -1 from it destroys the window and fails the creation. The class name is recorded only.
	virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
	                    CWnd *pParentWnd, UINT nID, void *pContext = nullptr);
	virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
	                      const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam = nullptr);
	BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
	              int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
	// Sends WM_DESTROY, destroys the children, kills the timers, releases the handle (posts to it fail from here
	// on), then sends WM_NCDESTROY and calls PostNcDestroy (which may delete the object).
	virtual BOOL DestroyWindow();
	virtual BOOL PreCreateWindow(CREATESTRUCT &cs);
	virtual void PostNcDestroy();

	// Messages.
	LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
	BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
	virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
	virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
	// Called for queued and input messages before they are dispatched, on the target window and then on each
	// parent (or owner) in turn; TRUE consumes the message.
	virtual BOOL PreTranslateMessage(MSG *pMsg);
	virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
	virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult);
	// A control's chance to handle a notification it sent to its parent (ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT).
	virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
	BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
	// DefWindowProc with the message being handled now.
	LRESULT Default();
	// Calls PreTranslateMessage from pMsg->hwnd up through its parents, stopping after hWndStop.
	static BOOL WalkPreTranslateTree(HWND hWndStop, MSG *pMsg);

	// Identity and family.
	int GetDlgCtrlID() const { return int(m_id); }
	int SetDlgCtrlID(int nID);
	CWnd *GetDlgItem(int nID) const;
	CWnd *GetParent() const;
	CWnd *SetParent(CWnd *pWndNewParent);
	CWnd *GetTopLevelParent() const;
	// The sibling below (GW_HWNDNEXT) or above (GW_HWNDPREV) in z-order; children stack in creation order, the
	// first created on top. nullptr at either end.
	CWnd *GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
	BOOL IsChild(const CWnd *pWnd) const;
	DWORD GetStyle() const;
	DWORD GetExStyle() const { return m_exStyle; }
	BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
	BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
	const CString &GetClassName() const { return m_className; }

	// Text.
	void SetWindowText(LPCTSTR lpszString);
	void GetWindowText(CString &rString) const;
	int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
	int GetWindowTextLength() const;
	CString GetWindowTextString() const;

	// State and placement. Rectangles of GetWindowRect are in screen coordinates.
	BOOL ShowWindow(int nCmdShow);
	BOOL IsWindowVisible() const;
	BOOL EnableWindow(BOOL bEnable = TRUE);
	BOOL IsWindowEnabled() const;
	BOOL IsIconic() const;
	BOOL IsZoomed() const;
	CWnd *SetFocus();
	static CWnd *GetFocus();
	void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
	void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
	BOOL SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
	void GetClientRect(LPRECT lpRect) const;
	void GetWindowRect(LPRECT lpRect) const;
	void ScreenToClient(LPPOINT lpPoint) const;
	void ScreenToClient(LPRECT lpRect) const;
	void ClientToScreen(LPPOINT lpPoint) const;
	void ClientToScreen(LPRECT lpRect) const;
	void CenterWindow(CWnd *pAlternateOwner = nullptr);
	BOOL BringWindowToTop();
	BOOL SetForegroundWindow();
	void Invalidate(BOOL bErase = TRUE);
	void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
	void UpdateWindow();
	// The window keeps the region (as on Windows, do not delete it after a successful call); nullptr removes it.
	int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
	BOOL IsWindow() const;

	// Timers: one per (window, id); setting an id again restarts it with the new period. WM_TIMER (or the
	// callback) comes through the message loop; the timers die with the window.
	UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
	BOOL KillTimer(UINT_PTR nIDEvent);

	// Modal runs. RunModalLoop shows the window and runs a nested event loop (posted messages, timers and
	// input keep being dispatched) until EndModalLoop; it returns the end code, or -1 when the window is
	// destroyed during the run. Escape in the modal window or its children sends it IDCANCEL, and WM_CLOSE
	// reaching DefWindowProc during the run does the same; IDOK and IDCANCEL reaching DefWindowProc call OnOK
	// and OnCancel, which end the run with that code. An end requested before the run starts ends it at once.
	int RunModalLoop(DWORD dwFlags = 0);
	void EndModalLoop(int nResult);
	BOOL IsModal() const { return m_modalLoop != nullptr; }
	// Creates the window as a captioned pop-up when it does not exist yet, disables the owner (the parent)
	// while it runs, and destroys the window again afterwards if it created it.
	virtual INT_PTR DoModal();
	virtual void EndDialog(int nResult);
	virtual void OnOK();
	virtual void OnCancel();

protected:
	// The Qt widget behind the window, created by Create. A class that needs its own widget (a custom-painted
	// control) overrides this and returns a orvane::win::WindowBridge<its widget> (win/layers_only/QtBridge.h) built
	// with this window and parent.
	virtual QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs);

	// Default handlers: each passes the message on to DefWindowProc (Default()).
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnDestroy();
	afx_msg void OnNcDestroy();
	afx_msg void OnClose();
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg void OnSize(UINT nType, int cx, int cy);
	afx_msg void OnMove(int x, int y);
	afx_msg void OnWindowPosChanging(WINDOWPOS *lpwndpos);
	afx_msg void OnPaint();
	afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
	afx_msg void OnSetFocus(CWnd *pOldWnd);
	afx_msg void OnKillFocus(CWnd *pNewWnd);
	afx_msg void OnActivate(UINT nState, CWnd *pWndOther, BOOL bMinimized);
	afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
	afx_msg void OnContextMenu(CWnd *pWnd, CPoint point);
	afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg void OnMouseMove(UINT nFlags, CPoint point);
	afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
	afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
	afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
	afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
	afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
	afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
	afx_msg void OnMouseLeave();
	afx_msg void OnMouseHover(UINT nFlags, CPoint point);
	afx_msg BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
	afx_msg BOOL OnEraseBkgnd(CDC *pDC);
	afx_msg void OnDrawClipboard();
	afx_msg void OnChangeCbChain(HWND hWndRemove, HWND hWndAfter);

	int m_nModalResult = 0;

private:
	friend class orvane::win::WindowAccess;

	QWidget *m_widget = nullptr;
	HWND m_hWndParent = nullptr;
	std::vector<HWND> m_children;
	CString m_className;
	CString m_text;
	DWORD m_style = 0;
	DWORD m_exStyle = 0;
	UINT m_id = 0;
	SIZE m_lastSize;
	bool m_trackLeave = false;
	bool m_destroying = false;
	bool m_modalEndPending = false;
	QEventLoop *m_modalLoop = nullptr;
};

// The Win32 functions over handles. Each fails (FALSE, 0 or nullptr) for a null or destroyed window.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
inline LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	return SendMessage(hWnd, message, wParam, lParam);
}
// Queues the message for the window's thread and returns at once; safe from any thread. FALSE for a null or
// destroyed window (nothing is queued, and the caller still owns whatever wParam/lParam point at). Messages
// posted by one thread arrive in the order they were posted.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
inline BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	return PostMessage(hWnd, message, wParam, lParam);
}
// Queues a message with no window for a thread that has a message queue (the user-interface thread, or a
// CWinThread); FALSE when the thread has none.
BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostThreadMessageW(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam)
{
	return PostThreadMessage(idThread, message, wParam, lParam);
}
// Posts WM_QUIT to the calling thread.
void PostQuitMessage(int nExitCode);
// Dispatches the messages already queued for the calling thread (and other pending events) without waiting.
void PumpWaitingMessages();

BOOL IsWindow(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);
BOOL InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL SetForegroundWindow(HWND hWnd);
BOOL BringWindowToTop(HWND hWnd);
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
// TME_LEAVE: WM_MOUSELEAVE once the pointer leaves the window (posted at once when it is outside already); the
// request is used up by that message. TME_HOVER: WM_MOUSEHOVER (client coordinates) when the pointer is inside
// the window after the hover time (HOVER_DEFAULT is 400 ms), once per request. TME_CANCEL withdraws either.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int x, int y);
// SPI_GETWORKAREA: the primary screen's available area.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
	return SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
}
int GetSystemMetrics(int nIndex);
