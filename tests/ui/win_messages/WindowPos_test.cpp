// WM_WINDOWPOSCHANGING: every move or resize, whoever makes it, asks the window before WM_SIZE, and the place and
// size the window answers are the ones applied.
#include "win/MessageMap.h"
#include "win/Wnd.h"
#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Keeps its height a third of its width and records what it is asked and told.
class CThirdWnd : public CWnd {
public:
	// Holds, in order, each proposal the window was asked about and each WM_SIZE it was told
	// about.
	std::string log;
	// When false, the handler leaves the proposal as it is. The unchanged-answer test uses this.
	bool keepShape = true;

protected:
	// Logs the proposal before CWnd's handler runs, then sets the height to a third of the width.
	// For example, 300x50 is asked, and 300x100 is applied.
	afx_msg void OnWindowPosChanging(WINDOWPOS *pos)
	{
		log += "ask(" + std::to_string(pos->x) + "," + std::to_string(pos->y) + " " + std::to_string(pos->cx) + "x" +
		       std::to_string(pos->cy) + ");";
		CWnd::OnWindowPosChanging(pos);
		if (keepShape)
			pos->cy = pos->cx / 3;
	}
	afx_msg void OnSize(UINT, int cx, int cy) { log += "size(" + std::to_string(cx) + "x" + std::to_string(cy) + ");"; }
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThirdWnd, CWnd)
	ON_WM_WINDOWPOSCHANGING()
	ON_WM_SIZE()
END_MESSAGE_MAP()

struct Resize {
	const char *how;
	// Makes the resize being tested. It runs after the window is created at (10,20) with size
	// 150x50 and the log is cleared.
	std::function<void(CThirdWnd &)> resize;
	// Whether the window is shown before the resize, so that hidden windows are checked to be
	// asked as well.
	bool shown;
	const char *log; // what the window is asked and told
	int width, height;
};

TEST(WindowPos, EveryResizeAsksFirstAndAppliesTheAnswer)
{
	const Resize cases[] = {
	    {"MoveWindow", [](CThirdWnd &w) { w.MoveWindow(10, 20, 300, 50); }, true, "ask(10,20 300x50);size(300x100);",
	     300, 100},
	    {"MoveWindow, hidden", [](CThirdWnd &w) { w.MoveWindow(10, 20, 300, 50); }, false,
	     "ask(10,20 300x50);size(300x100);", 300, 100},
	    {"SetWindowPos, size only",
	     [](CThirdWnd &w) { w.SetWindowPos(nullptr, 0, 0, 600, 10, SWP_NOMOVE | SWP_NOZORDER); }, false,
	     "ask(10,20 600x10);size(600x200);", 600, 200},
	    {"a resize Qt makes itself", [](CThirdWnd &w) { orvane::win::WidgetOf(&w)->resize(90, 90); }, true,
	     "ask(10,20 90x90);size(90x30);", 90, 30},
	};
	// In the SetWindowPos case, SWP_NOMOVE makes the proposal carry the current position (10,20).
	// The answer is 600/3 = 200. In the case where Qt resizes the window itself, 90x90 becomes
	// 90x30.
	for (const Resize &c : cases) {
		SCOPED_TRACE(c.how);
		CThirdWnd window;
		ASSERT_TRUE(window.CreateEx(0, L"Third", L"", WS_POPUP, CRect(10, 20, 160, 70), nullptr, 0));
		if (c.shown)
			window.ShowWindow(SW_SHOW);
		window.log.clear();
		c.resize(window);
		// Delivers any events the resize left queued before the log and the rectangle are read.
		QApplication::processEvents();
		EXPECT_EQ(window.log, c.log);
		CRect rect;
		window.GetWindowRect(&rect);
		EXPECT_EQ(rect.Width(), c.width);
		EXPECT_EQ(rect.Height(), c.height);
	}
}

// With keepShape off, a 70x80 proposal is applied as it is. A move alone is asked with the current
// size and brings no WM_SIZE. A change of z-order alone asks nothing.
TEST(WindowPos, AnUnchangedAnswerAndMovesOnlyKeepTheProposal)
{
	CThirdWnd window;
	ASSERT_TRUE(window.CreateEx(0, L"Third", L"", WS_POPUP, CRect(0, 0, 150, 50), nullptr, 0));
	window.keepShape = false;
	window.log.clear();
	window.MoveWindow(5, 6, 70, 80);
	EXPECT_EQ(window.log, "ask(5,6 70x80);size(70x80);");
	window.log.clear();
	window.SetWindowPos(nullptr, 40, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
	EXPECT_EQ(window.log, "ask(40,41 70x80);") << "a move asks with the current size, and no WM_SIZE follows";
	window.log.clear();
	window.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	EXPECT_EQ(window.log, "") << "a change of the z-order alone asks nothing";
}

} // namespace
