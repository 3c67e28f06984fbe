// The message-map search order, pinned with a trace string: each handler appends a mark.
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Shared by every handler, the pump and DefWindowProc, so the string holds the order in which they
// ran; it is cleared after SetUp's window creation and before each case, so it holds only the
// marks of one dispatch.
std::string g_trace;

// The reflecting child's control ID, which also goes out as idFrom in its NMHDR; the base's
// NM_CLICK entry names this ID, but the child's reflection handler runs for it instead.
constexpr UINT kChildClick = 600;
constexpr UINT kChildPlain = 601;

class CTraceBase : public CWnd {
protected:
	afx_msg void OnTimer(UINT_PTR) { g_trace += "B:timer;"; }
	afx_msg LRESULT OnUser1(WPARAM, LPARAM)
	{
		g_trace += "B:user1;";
		return 11;
	}
	afx_msg LRESULT OnUser2(WPARAM, LPARAM)
	{
		g_trace += "B:user2;";
		return 12;
	}
	afx_msg void OnCmd() { g_trace += "B:cmd;"; }
	afx_msg void OnCmd501() { g_trace += "B:cmd501;"; }
	// Writes the sender's idFrom in decimal, so the plain child's NM_DBLCLK leaves "B:notify601;".
	// The 5 stored in *result is what SendMessage returns for that case.
	afx_msg void OnChildNotifyMsg(NMHDR *header, LRESULT *result)
	{
		g_trace += "B:notify" + std::to_string(header->idFrom) + ";";
		*result = 5;
	}
	DECLARE_MESSAGE_MAP()
};

// The base's map is chained to CWnd's. When the derived map has no entry for a message, the search
// comes here, and then goes on to CWnd.
BEGIN_MESSAGE_MAP(CTraceBase, CWnd)
	ON_WM_TIMER()
	ON_MESSAGE(WM_USER + 1, OnUser1)
	ON_MESSAGE(WM_USER + 2, OnUser2)
	ON_COMMAND(500, OnCmd)
	ON_COMMAND(501, OnCmd501)
	ON_NOTIFY(NM_CLICK, kChildClick, OnChildNotifyMsg)
	ON_NOTIFY(NM_DBLCLK, kChildPlain, OnChildNotifyMsg)
END_MESSAGE_MAP()

class CTraceDerived : public CTraceBase {
public:
	// Records every message no map entry handled as "Q:" plus its number in decimal. For example,
	// WM_USER + 4 gives 1028, WM_COMMAND gives 273 and WM_NOTIFY gives 78. It then passes the
	// message on to the base's DefWindowProc.
	LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
	{
		g_trace += "Q:" + std::to_string(message) + ";";
		return CTraceBase::DefWindowProc(message, wParam, lParam);
	}
	// The parent's hook takes a message only when its wParam is 1. The posted-message test uses
	// this to stop its second message before dispatch.
	BOOL PreTranslateMessage(MSG *msg) override
	{
		g_trace += "Pp;";
		return msg->wParam == 1;
	}

protected:
	// Hides the base's handler for WM_USER + 1. The derived map is searched first, so the call
	// returns 21, not 11.
	afx_msg LRESULT OnUser1(WPARAM, LPARAM)
	{
		g_trace += "D:user1;";
		return 21;
	}
	// OnFirst and OnSecond are both mapped to WM_USER + 3. Only the earlier entry in the table
	// runs, so "D:second;" never appears.
	afx_msg LRESULT OnFirst(WPARAM, LPARAM)
	{
		g_trace += "D:first;";
		return 31;
	}
	afx_msg LRESULT OnSecond(WPARAM, LPARAM)
	{
		g_trace += "D:second;";
		return 32;
	}
	// Default() passes the message being handled on to DefWindowProc, which adds "Q:1028;" after
	// this mark. The handler's own 41 is still what the caller gets back.
	afx_msg LRESULT OnWithDefault(WPARAM, LPARAM)
	{
		g_trace += "D:withdefault;";
		Default();
		return 41;
	}
	afx_msg void OnCmd() { g_trace += "D:cmd;"; }
	// A range entry passes the command ID itself, so ID 512 gives "D:range512;". ID 520 is outside
	// 510 to 519 and falls through to DefWindowProc.
	afx_msg void OnRange(UINT id) { g_trace += "D:range" + std::to_string(id) + ";"; }
	DECLARE_MESSAGE_MAP()
};

// The derived map is chained to CTraceBase's. Its entries are searched before the base's, in table
// order.
BEGIN_MESSAGE_MAP(CTraceDerived, CTraceBase)
	ON_MESSAGE(WM_USER + 1, OnUser1)
	ON_MESSAGE(WM_USER + 3, OnFirst)
	ON_MESSAGE(WM_USER + 3, OnSecond)
	ON_MESSAGE(WM_USER + 4, OnWithDefault)
	ON_COMMAND(500, OnCmd)
	ON_COMMAND_RANGE(510, 519, OnRange)
END_MESSAGE_MAP()

class CTraceChild : public CWnd {
public:
	// The child never takes a message here, so each posted message goes on to the parent's
	// PreTranslateMessage. That gives "Pc;Pp;" in that order.
	BOOL PreTranslateMessage(MSG *) override
	{
		g_trace += "Pc;";
		return FALSE;
	}

protected:
	// The 9 stored here is returned by SendMessage when the parent receives the click
	// notification. That shows the reflected handler answered in place of the parent's ON_NOTIFY
	// entry.
	afx_msg void OnReflectClick(NMHDR *, LRESULT *result)
	{
		g_trace += "C:reflect;";
		*result = 9;
	}
	afx_msg void OnReflectCommand() { g_trace += "C:reflectcmd;"; }
	afx_msg LRESULT OnUser5(WPARAM, LPARAM)
	{
		g_trace += "C:user5;";
		return 0;
	}
	DECLARE_MESSAGE_MAP()
};

// Both children use this map. The plain child reflects NM_CLICK too, but its test notifications
// are NM_DBLCLK and NM_RCLICK, so they get past reflection.
BEGIN_MESSAGE_MAP(CTraceChild, CWnd)
	ON_NOTIFY_REFLECT(NM_CLICK, OnReflectClick)
	ON_CONTROL_REFLECT(BN_CLICKED, OnReflectCommand)
	ON_MESSAGE(WM_USER + 5, OnUser5)
END_MESSAGE_MAP()

class MessageMapOrder : public testing::Test {
protected:
	// Creates the popup parent and two children with IDs 600 and 601. The trace is cleared after
	// creation so that creation messages do not appear in any case's trace.
	void SetUp() override
	{
		ASSERT_TRUE(window.CreateEx(0, L"Trace", L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
		ASSERT_TRUE(reflecting.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &window, kChildClick));
		ASSERT_TRUE(plain.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &window, kChildPlain));
		g_trace.clear();
	}
	CTraceDerived window;
	CTraceChild reflecting;
	CTraceChild plain;
};

// Puts a window's handle into an LPARAM, the way WM_COMMAND from a control carries the control's
// handle.
LPARAM Handle(const CWnd &w) { return LPARAM(reinterpret_cast<std::uintptr_t>(w.m_hWnd)); }

TEST_F(MessageMapOrder, SearchesDerivedThenBaseThenReflectionThenDefault)
{
	// The NMHDR fields are hwndFrom, idFrom and code. The headers live on the stack, which works
	// because SendMessage runs the handler before it returns.
	NMHDR clickFromReflecting{reflecting.m_hWnd, kChildClick, UINT(NM_CLICK)};
	NMHDR dblclkFromPlain{plain.m_hWnd, kChildPlain, UINT(NM_DBLCLK)};
	NMHDR rclickFromPlain{plain.m_hWnd, kChildPlain, UINT(NM_RCLICK)};
	struct Case {
		const char *what;
		UINT message;
		WPARAM wParam;
		LPARAM lParam;
		std::string trace;
		LRESULT result;
	};
	const Case cases[] = {
	    {"derived entry beats the base's", WM_USER + 1, 0, 0, "D:user1;", 21},
	    {"base entry when the derived has none", WM_USER + 2, 0, 0, "B:user2;", 12},
	    {"first entry of one table wins", WM_USER + 3, 0, 0, "D:first;", 31},
	    {"Default() reaches DefWindowProc", WM_USER + 4, 0, 0, "D:withdefault;Q:1028;", 41},
	    {"no entry: DefWindowProc", WM_USER + 9, 0, 0, "Q:1033;", 0},
	    {"ON_WM_TIMER of the base", WM_TIMER, 3, 0, "B:timer;", 0},
	    {"command: derived first", WM_COMMAND, MAKEWPARAM(500, 0), 0, "D:cmd;", 0},
	    {"command: base when derived has none", WM_COMMAND, MAKEWPARAM(501, 0), 0, "B:cmd501;", 0},
	    {"command range passes the id", WM_COMMAND, MAKEWPARAM(512, 0), 0, "D:range512;", 0},
	    {"command outside the range", WM_COMMAND, MAKEWPARAM(520, 0), 0, "Q:273;", 0},
	    {"ON_COMMAND does not take other codes", WM_COMMAND, MAKEWPARAM(500, EN_CHANGE), Handle(plain), "Q:273;", 0},
	    {"control reflection comes before the parent's map", WM_COMMAND, MAKEWPARAM(kChildClick, BN_CLICKED),
	     Handle(reflecting), "C:reflectcmd;", 0},
	    {"notify reflected to the sender first", WM_NOTIFY, kChildClick, LPARAM(&clickFromReflecting), "C:reflect;", 9},
	    {"notify to the parent's map when not reflected", WM_NOTIFY, kChildPlain, LPARAM(&dblclkFromPlain),
	     "B:notify601;", 5},
	    {"notify with no entry anywhere", WM_NOTIFY, kChildPlain, LPARAM(&rclickFromPlain), "Q:78;", 0},
	};
	// The trace is cleared before each case, so a failure points to the case named by c.what.
	for (const Case &c : cases) {
		g_trace.clear();
		LRESULT result = window.SendMessage(c.message, c.wParam, c.lParam);
		EXPECT_EQ(g_trace, c.trace) << c.what;
		EXPECT_EQ(result, c.result) << c.what;
	}
}

// Posted messages go through the pump. The first, with wParam 0, gives "Pc;Pp;C:user5;". The
// second, with wParam 1, is taken by the parent's hook, so only "Pc;Pp;" follows.
TEST_F(MessageMapOrder, PreTranslateWalksFromTargetUpToParentBeforeDispatch)
{
	ASSERT_TRUE(::PostMessage(reflecting.m_hWnd, WM_USER + 5, 0, 0));
	ASSERT_TRUE(::PostMessage(reflecting.m_hWnd, WM_USER + 5, 1, 0)); // the parent consumes this one
	PumpWaitingMessages();
	EXPECT_EQ(g_trace, "Pc;Pp;C:user5;Pc;Pp;");
}

// A message sent directly calls the handler with no pre-translation, so no "Pc;" or "Pp;" marks
// appear.
TEST_F(MessageMapOrder, SentMessagesSkipPreTranslate)
{
	reflecting.SendMessage(WM_USER + 5);
	EXPECT_EQ(g_trace, "C:user5;");
}

} // namespace
