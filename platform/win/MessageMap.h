// MFC-style message maps: const tables of entries, each class's table chained to its base class's table.
//
//   class CMyWnd : public CWnd { ... afx_msg void OnTimer(UINT_PTR id); DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//   	ON_WM_TIMER()
//   	ON_BN_CLICKED(IDC_OK, OnOk)
//   END_MESSAGE_MAP()
//
// Each entry holds a small captureless function that unpacks wParam/lParam and calls the member, so a table is
// plain constant data. The search order is implemented and documented once, in CWnd::OnWndMsg (win/Wnd.h).
#pragma once

#include "win/Geometry.h"
#include "win/Messages.h"

class CCmdTarget;
class CDC;

// CDC::FromHandle, for the message-map entries that hand a device context over.
CDC *AfxDCFromHandle(HDC hdc);

#define afx_msg

enum class AfxMapKind : UINT {
	End,            // the table's terminator
	Message,        // a window message: nMessage
	Registered,     // a window message whose number is read from *pRegistered at search time
	Command,        // WM_COMMAND with notification code nCode from a control id in [nID, nLastID]
	CommandReflect, // WM_COMMAND with code nCode, reflected back to the control that sent it
	Notify,         // WM_NOTIFY with code nCode from a control id in [nID, nLastID]
	NotifyReflect,  // WM_NOTIFY with code nCode, reflected back to the control that sent it
	ThreadMessage,  // a message posted to a thread (no window): nMessage
};

// Calls the handler on target. id is the control or command id that matched (for the range entries).
using AFX_PMSG = LRESULT (*)(CCmdTarget *target, UINT message, WPARAM wParam, LPARAM lParam, UINT id);

struct AFX_MSGMAP_ENTRY {
	AfxMapKind kind;
	UINT nMessage;
	UINT nCode;
	UINT nID;
	UINT nLastID;
	const UINT *pRegistered;
	AFX_PMSG pfn;
};

struct AFX_MSGMAP {
	const AFX_MSGMAP *(*pfnGetBaseMap)();
	const AFX_MSGMAP_ENTRY *lpEntries;
};

// The first entry of map or its base maps (derived class first, each table top to bottom) matching the request.
// kind is Message/Registered/ThreadMessage (matched by message), or Command/CommandReflect/Notify/NotifyReflect
// (matched by code, and by id for Command and Notify).
const AFX_MSGMAP_ENTRY *AfxFindMessageEntry(const AFX_MSGMAP *map, AfxMapKind kind, UINT message, UINT code, UINT id);

#define DECLARE_MESSAGE_MAP() \
public: \
	const AFX_MSGMAP *GetMessageMap() const override; \
\
protected: \
	static const AFX_MSGMAP *GetThisMessageMap();

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
	const AFX_MSGMAP *theClass::GetMessageMap() const { return GetThisMessageMap(); } \
	const AFX_MSGMAP *theClass::GetThisMessageMap() \
	{ \
		using ThisClass = theClass; \
		using TheBaseClass = baseClass; \
		static_assert(sizeof(ThisClass) > 0, "complete class"); \
		static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
	{ \
		AfxMapKind::End, 0, 0, 0, 0, nullptr, nullptr \
	} \
	} \
	; \
	static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
	return &messageMap; \
	}

// Building blocks: an entry whose handler body sees `self` (the target as ThisClass), wParam, lParam and id.
#define ORVANE_MSG_ENTRY(kind, message, code, id, lastId, registered, body) \
	{kind, \
	 UINT(message), \
	 UINT(code), \
	 UINT(id), \
	 UINT(lastId), \
	 registered, \
	 [](CCmdTarget *target_, UINT, WPARAM wParam, LPARAM lParam, UINT id_) -> LRESULT { \
		 ThisClass *self = static_cast<ThisClass *>(target_); \
		 (void)self; \
		 (void)wParam; \
		 (void)lParam; \
		 (void)id_; \
		 body \
	 }},
#define ORVANE_WM(message, body) ORVANE_MSG_ENTRY(AfxMapKind::Message, message, 0, 0, 0, nullptr, body)
#define ORVANE_LPARAM_POINT CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))

// Window messages, with MFC's handler signatures.
#define ON_WM_CREATE() ORVANE_WM(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() ORVANE_WM(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() ORVANE_WM(WM_NCDESTROY, self->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() ORVANE_WM(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_ENDSESSION() ORVANE_WM(WM_ENDSESSION, self->OnEndSession(wParam != 0); return 0;)
#define ON_WM_TIMER() ORVANE_WM(WM_TIMER, self->OnTimer(UINT_PTR(wParam)); return 0;)
#define ON_WM_SIZE() \
	ORVANE_WM(WM_SIZE, self->OnSize(UINT(wParam), int(LOWORD(DWORD_PTR(lParam))), int(HIWORD(DWORD_PTR(lParam)))); \
	          return 0;)
#define ON_WM_WINDOWPOSCHANGING() \
	ORVANE_WM(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS *>(lParam)); return 0;)
#define ON_WM_MOVE() ORVANE_WM(WM_MOVE, self->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
#define ON_WM_PAINT() ORVANE_WM(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_SHOWWINDOW() ORVANE_WM(WM_SHOWWINDOW, self->OnShowWindow(BOOL(wParam), UINT(lParam)); return 0;)
#define ON_WM_SETFOCUS() ORVANE_WM(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(HWND(wParam))); return 0;)
#define ON_WM_KILLFOCUS() ORVANE_WM(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(HWND(wParam))); return 0;)
#define ON_WM_ACTIVATE() \
	ORVANE_WM(WM_ACTIVATE, \
	          self->OnActivate(UINT(LOWORD(wParam)), CWnd::FromHandle(HWND(lParam)), BOOL(HIWORD(wParam))); \
	          return 0;)
#define ON_WM_SYSCOMMAND() ORVANE_WM(WM_SYSCOMMAND, self->OnSysCommand(UINT(wParam), lParam); return 0;)
#define ON_WM_CONTEXTMENU() \
	ORVANE_WM(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(HWND(wParam)), ORVANE_LPARAM_POINT); return 0;)
#define ORVANE_KEY_ENTRY(message, member) \
	ORVANE_WM(message, self->member(UINT(wParam), UINT(LOWORD(DWORD_PTR(lParam))), UINT(HIWORD(DWORD_PTR(lParam)))); \
	          return 0;)
#define ON_WM_KEYDOWN() ORVANE_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() ORVANE_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() ORVANE_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() ORVANE_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() ORVANE_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ORVANE_MOUSE_ENTRY(message, member) \
	ORVANE_WM(message, self->member(UINT(wParam), ORVANE_LPARAM_POINT); return 0;)
#define ON_WM_MOUSEMOVE() ORVANE_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() ORVANE_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ORVANE_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ORVANE_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ORVANE_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ORVANE_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ORVANE_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() ORVANE_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() ORVANE_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() \
	ORVANE_WM(WM_MOUSEWHEEL, return self->OnMouseWheel(UINT(GET_KEYSTATE_WPARAM(wParam)), \
	                                                   GET_WHEEL_DELTA_WPARAM(wParam), ORVANE_LPARAM_POINT);)
#define ON_WM_MOUSELEAVE() ORVANE_WM(WM_MOUSELEAVE, self->OnMouseLeave(); return 0;)
#define ON_WM_MOUSEHOVER() ORVANE_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_SETCURSOR() \
	ORVANE_WM(WM_SETCURSOR, return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(std::uintptr_t(wParam))), \
	                                                 UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));)
// The handler gets the device context of the erase (win/DC.h).
#define ON_WM_ERASEBKGND() \
	ORVANE_WM(WM_ERASEBKGND, return self->OnEraseBkgnd(AfxDCFromHandle(reinterpret_cast<HDC>(wParam)));)
#define ON_WM_DRAWCLIPBOARD() ORVANE_WM(WM_DRAWCLIPBOARD, self->OnDrawClipboard(); return 0;)
#define ON_WM_CHANGECBCHAIN() \
	ORVANE_WM(WM_CHANGECBCHAIN, self->OnChangeCbChain(reinterpret_cast<HWND>(std::uintptr_t(wParam)), \
	                                                  reinterpret_cast<HWND>(std::uintptr_t(lParam))); \
	          return 0;)

// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) ORVANE_WM(message, return self->memberFxn(wParam, lParam);)
// A message whose number is held in a UINT variable (RegisterWindowMessage).
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Registered, 0, 0, 0, 0, &messageVariable, return self->memberFxn(wParam, lParam);)
// A message posted to a thread: void handler(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::ThreadMessage, message, 0, 0, 0, nullptr, self->memberFxn(wParam, lParam); return 0;)

// Commands (WM_COMMAND). ON_COMMAND matches code 0, which is also BN_CLICKED, as on Windows.
#define ON_COMMAND(id, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Command, WM_COMMAND, 0, id, id, nullptr, self->memberFxn(); return 0;)
#define ON_COMMAND_RANGE(id, lastId, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Command, WM_COMMAND, 0, id, lastId, nullptr, self->memberFxn(id_); return 0;)
#define ON_CONTROL(code, id, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Command, WM_COMMAND, code, id, id, nullptr, self->memberFxn(); return 0;)
#define ON_CONTROL_RANGE(code, id, lastId, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Command, WM_COMMAND, code, id, lastId, nullptr, self->memberFxn(id_); return 0;)
#define ON_CONTROL_REFLECT(code, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::CommandReflect, WM_COMMAND, code, 0, 0, nullptr, self->memberFxn(); return 0;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// Notifications (WM_NOTIFY): void handler(NMHDR *, LRESULT *result).
#define ON_NOTIFY(code, id, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Notify, WM_NOTIFY, code, id, id, nullptr, LRESULT result_ = 0; \
	                 self->memberFxn(reinterpret_cast<NMHDR *>(lParam), &result_); return result_;)
#define ON_NOTIFY_RANGE(code, id, lastId, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::Notify, WM_NOTIFY, code, id, lastId, nullptr, LRESULT result_ = 0; \
	                 self->memberFxn(id_, reinterpret_cast<NMHDR *>(lParam), &result_); return result_;)
#define ON_NOTIFY_REFLECT(code, memberFxn) \
	ORVANE_MSG_ENTRY(AfxMapKind::NotifyReflect, WM_NOTIFY, code, 0, 0, nullptr, LRESULT result_ = 0; \
	                 self->memberFxn(reinterpret_cast<NMHDR *>(lParam), &result_); return result_;)
