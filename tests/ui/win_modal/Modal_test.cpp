// Modal runs: nested event loops ended by EndDialog, Escape, WM_CLOSE or destruction, still dispatching
// posted messages and timers; nested runs inside a handler; the test hook at the start of a run.
#include "support/EventWait.h"
#include "win/Edit.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// WM_TICK is only counted. WM_FINISH ends the run with its wParam as the code. WM_NEST starts a
// modal run of inner from inside a handler.
constexpr UINT WM_TICK = WM_USER + 8000;
constexpr UINT WM_FINISH = WM_USER + 99;
constexpr UINT WM_NEST = WM_USER + 50;

class CDialogWnd : public CWnd {
public:
	int ticks = 0;
	int finishWith = 0;
	// Must point to a dialog before WM_NEST arrives, because OnNest calls it without a check.
	CDialogWnd *inner = nullptr;
	INT_PTR innerResult = 0;
	CEdit edit;

	// If the popup cannot be created, this returns FALSE before creating the edit. Otherwise it
	// returns the result of creating the edit child with ID 1001.
	BOOL CreatePopup()
	{
		if (!CreateEx(0, L"Dialog", L"", WS_POPUP | WS_CAPTION, CRect(0, 0, 120, 80), nullptr, 0))
			return FALSE;
		return edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 25), this, 1001);
	}

protected:
	afx_msg LRESULT OnTick(WPARAM, LPARAM)
	{
		++ticks;
		return 0;
	}
	afx_msg LRESULT OnFinish(WPARAM code, LPARAM)
	{
		EndDialog(int(code));
		return 0;
	}
	afx_msg LRESULT OnNest(WPARAM, LPARAM)
	{
		// Code 5 from the inner run ends the outer run with 5 + 10 = 15.
		innerResult = inner->DoModal(); // a modal run inside a message handler
		EndDialog(int(innerResult) + 10);
		return 0;
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDialogWnd, CWnd)
	ON_MESSAGE(WM_TICK, OnTick)
	ON_MESSAGE(WM_FINISH, OnFinish)
	ON_MESSAGE(WM_NEST, OnNest)
END_MESSAGE_MAP()

class Modal : public testing::Test {
protected:
	// The hook captures locals of each test. Clearing it keeps a later run from calling into a
	// finished test's frame.
	void TearDown() override { SetModalRunHook(nullptr); }
};

TEST_F(Modal, EndDialogFromTheStartHookEndsTheRunWithItsCode)
{
	// DoModal is called without CreatePopup: it creates the window, calls the hook once it is
	// visible and modal, and destroys the window when the hook's EndDialog ends the run.
	CDialogWnd dialog;
	int hookRuns = 0;
	SetModalRunHook([&](CWnd &window) {
		++hookRuns;
		EXPECT_EQ(&window, &dialog);
		EXPECT_TRUE(window.IsWindowVisible());
		EXPECT_TRUE(window.IsModal());
		window.EndDialog(IDOK);
	});
	EXPECT_EQ(dialog.DoModal(), IDOK);
	EXPECT_EQ(hookRuns, 1);
	EXPECT_FALSE(dialog.IsWindow()) << "DoModal destroys the window it created";
}

TEST_F(Modal, PostedMessagesAreHandledDuringTheRun)
{
	CDialogWnd dialog;
	ASSERT_TRUE(dialog.CreatePopup());
	std::thread poster;
	// The poster thread starts from the hook, once the run has begun. It posts 100 ticks and then
	// WM_FINISH with code 1. All 100 ticks are expected before the finish, and the thread is
	// joined after the loop returns.
	SetModalRunHook([&](CWnd &window) {
		const HWND hWnd = window.m_hWnd;
		poster = std::thread([hWnd] {
			for (int i = 0; i < 100; ++i)
				::PostMessage(hWnd, WM_TICK, 0, 0);
			::PostMessage(hWnd, WM_FINISH, 1, 0);
		});
	});
	EXPECT_EQ(dialog.RunModalLoop(), 1);
	poster.join();
	EXPECT_EQ(dialog.ticks, 100);
	EXPECT_TRUE(dialog.IsWindow()) << "RunModalLoop leaves the window to its owner";
	EXPECT_FALSE(dialog.IsModal());
}

TEST_F(Modal, EscapeInTheWindowOrItsChildEndsWithIdCancel)
{
	for (bool inChild : {false, true}) {
		CDialogWnd dialog;
		ASSERT_TRUE(dialog.CreatePopup());
		SetModalRunHook([&](CWnd &window) {
			QWidget *target = orvane::win::WidgetOf(inChild ? &dialog.edit : &window);
			// singleShot(0) holds the key press back until the modal loop processes events. Escape
			// in the edit child must end the parent's run just as Escape in the window does.
			QTimer::singleShot(0, target, [target] { QTest::keyClick(target, Qt::Key_Escape); });
		});
		EXPECT_EQ(dialog.RunModalLoop(), IDCANCEL) << (inChild ? "child" : "window");
	}
}

TEST_F(Modal, CloseDuringTheRunEndsWithIdCancelAndKeepsTheWindow)
{
	CDialogWnd dialog;
	ASSERT_TRUE(dialog.CreatePopup());
	// WM_CLOSE during the run ends it with IDCANCEL, but RunModalLoop leaves the window alive.
	SetModalRunHook([](CWnd &window) { window.PostMessage(WM_CLOSE); });
	EXPECT_EQ(dialog.RunModalLoop(), IDCANCEL);
	EXPECT_TRUE(dialog.IsWindow());
}

TEST_F(Modal, IdOkCommandEndsWithIdOk)
{
	CDialogWnd dialog;
	ASSERT_TRUE(dialog.CreatePopup());
	SetModalRunHook([](CWnd &window) { window.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
	EXPECT_EQ(dialog.RunModalLoop(), IDOK);
}

TEST_F(Modal, NestedRunInsideAHandler)
{
	CDialogWnd outer;
	CDialogWnd inner;
	ASSERT_TRUE(outer.CreatePopup());
	outer.inner = &inner;
	int started = 0;
	// The hook runs twice. For the outer window it posts WM_NEST. For the inner window it posts a
	// tick to the outer window and WM_FINISH 5 to the inner one. The outer tick is handled inside
	// the inner loop, so ticks is 1.
	SetModalRunHook([&](CWnd &window) {
		++started;
		if (&window == &outer) {
			window.PostMessage(WM_NEST);
		} else {
			// The outer run is still going: its posted messages keep arriving in the inner loop.
			outer.PostMessage(WM_TICK);
			window.PostMessage(WM_FINISH, 5);
		}
	});
	EXPECT_EQ(outer.RunModalLoop(), 15);
	EXPECT_EQ(outer.innerResult, 5);
	EXPECT_EQ(outer.ticks, 1);
	EXPECT_EQ(started, 2);
}

TEST_F(Modal, EndBeforeTheRunAndDestructionDuringIt)
{
	CDialogWnd early;
	ASSERT_TRUE(early.CreatePopup());
	// EndDialog before the loop starts makes RunModalLoop return the stored 7.
	early.EndDialog(7);
	EXPECT_EQ(early.RunModalLoop(), 7);

	CDialogWnd doomed;
	ASSERT_TRUE(doomed.CreatePopup());
	// The window is destroyed from a zero-delay timer inside the run. The run then returns -1 and
	// no window is left.
	SetModalRunHook([](CWnd &window) { QTimer::singleShot(0, [hWnd = window.m_hWnd] { DestroyWindow(hWnd); }); });
	EXPECT_EQ(doomed.RunModalLoop(), -1);
	EXPECT_FALSE(doomed.IsWindow());
}

TEST_F(Modal, TimersKeepFiringDuringTheRun)
{
	CDialogWnd dialog;
	ASSERT_TRUE(dialog.CreatePopup());
	std::atomic<int> fired{0};
	SetModalRunHook([&](CWnd &window) {
		// The timer procedure posts WM_FINISH 4, so the run can end only if timers fire during it.
		// The flag shows the hook ran.
		window.SetTimer(3, 10, [](HWND hWnd, UINT, UINT_PTR, DWORD) { ::PostMessage(hWnd, WM_FINISH, 4, 0); });
		fired = 1;
	});
	EXPECT_EQ(dialog.RunModalLoop(), 4);
	EXPECT_EQ(fired.load(), 1);
}

} // namespace
