// Mouse tracking: WM_MOUSELEAVE once the pointer is outside (at once when it is outside already), and
// WM_MOUSEHOVER once it rests inside for the hover time.
#include "support/EventWait.h"
#include "win/Wnd.h"
#include "win/layers_only/QtBridge.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts WM_MOUSELEAVE and WM_MOUSEHOVER and keeps the last hover point.
class CTrackedWnd : public CWnd {
public:
	int m_leaves = 0;
	int m_hovers = 0;
	CPoint m_hoverAt;

protected:
	afx_msg void OnMouseLeave() { ++m_leaves; }
	afx_msg void OnMouseHover(UINT, CPoint point)
	{
		++m_hovers;
		m_hoverAt = point;
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTrackedWnd, CWnd)
	ON_WM_MOUSELEAVE()
	ON_WM_MOUSEHOVER()
END_MESSAGE_MAP()

class TrackingTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The window covers screen (100,100)-(200,160). The tests place the cursor inside or
		// outside this rect.
		ASSERT_TRUE(window.CreateEx(0, L"Tracked", L"", WS_POPUP, CRect(100, 100, 200, 160), nullptr, 0));
		// Shows the window without activating it, then runs the messages that creating and showing
		// it queued.
		window.ShowWindow(SW_SHOWNA);
		PumpWaitingMessages();
	}
	// Fills a request for the fixture's window. HOVER_DEFAULT asks for the system hover time.
	BOOL Track(DWORD flags, DWORD hoverTime = HOVER_DEFAULT)
	{
		TRACKMOUSEEVENT tme;
		tme.dwFlags = flags;
		tme.hwndTrack = window.m_hWnd;
		tme.dwHoverTime = hoverTime;
		return TrackMouseEvent(&tme);
	}
	CTrackedWnd window;
};

TEST_F(TrackingTest, LeaveComesAtOnceWhenThePointerIsOutsideAlready)
{
	// (10,10) lies outside the window's rect.
	SetCursorPos(10, 10);
	ASSERT_TRUE(Track(TME_LEAVE));
	EXPECT_EQ(window.m_leaves, 0) << "posted, as a leave is";
	ASSERT_TRUE(WaitUntil([&] { return window.m_leaves == 1; }, 2000));
	// The request is used up: a later leave of the widget says nothing more.
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(orvane::win::WidgetOf(window.m_hWnd), &leave);
	RunEventsFor(30);
	EXPECT_EQ(window.m_leaves, 1);
}

TEST_F(TrackingTest, LeaveWaitsWhileThePointerIsInside)
{
	// (150,130) lies inside the window's rect.
	SetCursorPos(150, 130);
	ASSERT_TRUE(Track(TME_LEAVE));
	RunEventsFor(30);
	EXPECT_EQ(window.m_leaves, 0);
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(orvane::win::WidgetOf(window.m_hWnd), &leave);
	// sendEvent is synchronous, so the leave has been counted by the next line.
	EXPECT_EQ(window.m_leaves, 1);

	// Cancelled: nothing.
	ASSERT_TRUE(Track(TME_LEAVE));
	// TME_CANCEL together with TME_LEAVE removes the pending leave request, so the next Leave
	// event adds nothing.
	ASSERT_TRUE(Track(TME_LEAVE | TME_CANCEL));
	QCoreApplication::sendEvent(orvane::win::WidgetOf(window.m_hWnd), &leave);
	EXPECT_EQ(window.m_leaves, 1);
}

TEST_F(TrackingTest, HoverComesOnceAfterTheHoverTimeInside)
{
	// Screen (130,110) minus the window's origin (100,100) gives the client point (30,10) that the
	// hover must report.
	SetCursorPos(130, 110);
	// A hover time of 1 ms makes the hover come almost at once. A leave is also requested, but the
	// pointer stays inside, so none comes.
	ASSERT_TRUE(Track(TME_HOVER | TME_LEAVE, 1));
	ASSERT_TRUE(WaitUntil([&] { return window.m_hovers == 1; }, 2000));
	EXPECT_EQ(window.m_hoverAt, CPoint(30, 10)) << "client coordinates";
	RunEventsFor(30);
	EXPECT_EQ(window.m_hovers, 1) << "one hover per request";
	EXPECT_EQ(window.m_leaves, 0);

	SetCursorPos(10, 10);
	ASSERT_TRUE(Track(TME_HOVER, 1));
	RunEventsFor(40);
	EXPECT_EQ(window.m_hovers, 1) << "no hover outside the window";
}

TEST_F(TrackingTest, RefusedForADestroyedWindow)
{
	CWnd gone;
	ASSERT_TRUE(gone.CreateEx(0, L"Tracked", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	TRACKMOUSEEVENT tme;
	tme.dwFlags = TME_LEAVE | TME_HOVER;
	tme.hwndTrack = gone.m_hWnd;
	tme.dwHoverTime = 1;
	SetCursorPos(500, 500);
	ASSERT_TRUE(TrackMouseEvent(&tme));
	gone.DestroyWindow();
	RunEventsFor(20); // the posted leave and the hover timer find no window
	// Once the window is gone, a request naming it fails, and so does a null request.
	EXPECT_FALSE(TrackMouseEvent(&tme));
	EXPECT_FALSE(TrackMouseEvent(nullptr));
}

} // namespace
