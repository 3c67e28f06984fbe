// Window timers: they fire as WM_TIMER, stop when killed, and die with their window.
#include "support/EventWait.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Counts WM_TIMER ticks per timer ID. Two flags make the handler kill the timer or destroy the
// window on each tick.
class CTimerWnd : public CWnd {
public:
	// operator[] adds a zero count for an ID it has not seen. The callback test therefore uses
	// count() to check that ID 9 never arrived.
	std::map<UINT_PTR, int> ticks;
	bool destroyOnTick = false;
	bool killOnTick = false;

protected:
	// The tick is counted before any kill or destroy, so a timer that dies in its handler still
	// shows exactly one tick.
	afx_msg void OnTimer(UINT_PTR id)
	{
		++ticks[id];
		if (killOnTick)
			KillTimer(id);
		if (destroyOnTick)
			DestroyWindow();
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
	ON_WM_TIMER()
END_MESSAGE_MAP()

bool CreateTimerPopup(CWnd &window)
{
	return window.CreateEx(0, L"Timer", L"", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
}

TEST(Timers, FireUntilKilledEachIdOnItsOwn)
{
	CTimerWnd window;
	ASSERT_TRUE(CreateTimerPopup(window));
	// With a window, SetTimer returns the ID it was given.
	EXPECT_EQ(window.SetTimer(11, 15), UINT_PTR(11));
	EXPECT_EQ(window.SetTimer(20, 15), UINT_PTR(20));
	ASSERT_TRUE(WaitUntil([&] { return window.ticks[11] >= 3 && window.ticks[20] >= 3; }));
	EXPECT_TRUE(window.KillTimer(11));
	// The second KillTimer fails because ID 11 is already gone.
	EXPECT_FALSE(window.KillTimer(11));
	// Both counts are read after the kill. Timer 20 must then tick three more times while timer 11
	// stays where it stopped.
	const int stopped = window.ticks[11];
	const int running = window.ticks[20];
	ASSERT_TRUE(WaitUntil([&] { return window.ticks[20] >= running + 3; }));
	EXPECT_EQ(window.ticks[11], stopped);
}

TEST(Timers, SettingAnIdAgainReplacesItsPeriod)
{
	CTimerWnd window;
	ASSERT_TRUE(CreateTimerPopup(window));
	window.SetTimer(5, 60000);
	// Setting ID 5 again replaces the 60000 ms period with 15 ms. Under the old period, two ticks
	// could not arrive within the 3000 ms wait.
	window.SetTimer(5, 15);
	ASSERT_TRUE(WaitUntil([&] { return window.ticks[5] >= 2; }, 3000));
}

TEST(Timers, DieWithTheirWindow)
{
	CTimerWnd window;
	ASSERT_TRUE(CreateTimerPopup(window));
	const HWND hWnd = window.m_hWnd;
	window.SetTimer(1, 10);
	ASSERT_TRUE(WaitUntil([&] { return window.ticks[1] >= 1; }));
	// After destruction, no tick may arrive during 80 ms of event processing. Raw KillTimer and
	// SetTimer on the old handle fail, and so does SetTimer through the object.
	window.DestroyWindow();
	const int before = window.ticks[1];
	RunEventsFor(80);
	EXPECT_EQ(window.ticks[1], before);
	EXPECT_FALSE(::KillTimer(hWnd, 1));
	EXPECT_EQ(::SetTimer(hWnd, 1, 10, nullptr), UINT_PTR(0));
	EXPECT_EQ(window.SetTimer(1, 10), UINT_PTR(0));
}

TEST(Timers, HandlerMayKillItsTimerOrDestroyItsWindow)
{
	CTimerWnd once;
	ASSERT_TRUE(CreateTimerPopup(once));
	once.killOnTick = true;
	// Killing the timer inside its own handler must leave exactly one tick, even after 80 more ms
	// of events.
	once.SetTimer(11, 10); // the main window's one-shot sign-in timer works this way
	CTimerWnd doomed;
	ASSERT_TRUE(CreateTimerPopup(doomed));
	doomed.destroyOnTick = true;
	// Destroying the window inside the tick handler must also stop at one tick and leave no
	// window.
	doomed.SetTimer(2, 10);
	ASSERT_TRUE(WaitUntil([&] { return once.ticks[11] == 1 && doomed.ticks[2] == 1; }));
	RunEventsFor(80);
	EXPECT_EQ(once.ticks[11], 1);
	EXPECT_EQ(doomed.ticks[2], 1);
	EXPECT_FALSE(doomed.IsWindow());
}

void CALLBACK_Record(HWND, UINT message, UINT_PTR id, DWORD);
int g_callbacks = 0;
// Counts only WM_TIMER calls for ID 9, so other timer traffic cannot raise the count.
void CALLBACK_Record(HWND, UINT message, UINT_PTR id, DWORD)
{
	if (message == WM_TIMER && id == 9)
		++g_callbacks;
}

TEST(Timers, CallbackTimersCallTheProcedureInsteadOfSendingWmTimer)
{
	CTimerWnd window;
	ASSERT_TRUE(CreateTimerPopup(window));
	::SetTimer(window.m_hWnd, 9, 10, CALLBACK_Record);
	ASSERT_TRUE(WaitUntil([&] { return g_callbacks >= 2; }));
	EXPECT_EQ(window.ticks.count(9), 0u);
}

} // namespace
