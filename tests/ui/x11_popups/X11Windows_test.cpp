// The program's top-level windows as the X server sees them: the main window keeps its one X window while calls
// bring it to the front, and start-up maps no window the user has not asked for.
#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/UserInfo.h"
#include "support/DesktopSession.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/XClient.h"
#include "tavrel/TavrelRecording.h"
#include "win/TestSeams.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

namespace {

class X11WindowsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on the test's own X server";
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkin());
	}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
		TavrelRecording::Reset();
		m_program.FreshOptions();
		// A folder of this test's own: the test processes run side by side, and the database beside the executable
		// would be shared.
		m_program.UseOwnProgramFolder();
		ASSERT_NO_FATAL_FAILURE(m_program.LoadSkin());
		ASSERT_NO_FATAL_FAILURE(m_program.OpenProgramDatabase());
		theOptions().Language = "SP_ENG";
		theUser() = UserInfo();
		theUser().UserName = "alice";
		m_program.CloseEveryModalRun();
		ASSERT_TRUE(m_x.open());
	}

	void TearDown() override
	{
		SetSystemTrayForTesting(std::nullopt);
		m_program.Close();
		TavrelRecording::Reset();
	}

	// The sign-in a start with a saved account runs, up to the registration.
	void SignInAsAtStart()
	{
		ASSERT_TRUE(m_program.mainFrame->SignIn());
		Raise(TAVREL_REGISTER_SUCCESS, 0);
	}

	void Raise(int type, int session, const std::string &uri = "")
	{
		TavrelEventFields fields;
		fields.type = type;
		fields.sessionId = session;
		fields.remoteUri = uri;
		const int live = SdkEvent::LiveCount();
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == live; }, 3000));
	}

	// The close button hides the window (the tray icon brings it back); a left click on the icon restores it.
	void PutAwayAndRestoreFromTray(XClient::WindowId id)
	{
		CMainFrame &frame = *m_program.mainFrame;
		frame.SendMessage(WM_COMMAND, CMainFrame::IDC_BTN_CLOSE);
		ASSERT_TRUE(m_x.waitFor([&] { return !m_x.isViewable(id); }, 5000)) << "not put away";
		ASSERT_TRUE(ClickTrayIconForTesting(frame.GetSafeHwnd(), CMainFrame::kTrayIconId, TrayClick::Left));
		ASSERT_TRUE(WaitUntil([&] { return MainWindowId() != id || m_x.isViewable(id); }, 5000));
		ASSERT_EQ(MainWindowId(), id) << "made anew by the tray's restore";
		ASSERT_TRUE(m_x.waitFor([&] { return m_x.isViewable(id); }, 5000)) << "not brought back";
	}

	XClient::WindowId MainWindowId() const
	{
		QWidget *widget = orvane::win::WidgetOf(m_program.mainFrame.get());
		QWindow *native = widget ? widget->windowHandle() : nullptr;
		return native && native->handle() ? native->winId() : 0;
	}

	XClient m_x;
	ProgramState m_program;
};

TEST_F(X11WindowsTest, TheMainWindowKeepsItsXWindowThroughCalls)
{
	DesktopSession desktop;
	ASSERT_TRUE(desktop.start(DesktopSession::Kind::WindowManager)) << desktop.error();
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
	CMainFrame &frame = *m_program.mainFrame;
	SetSystemTrayForTesting(true);
	ASSERT_NO_FATAL_FAILURE(SignInAsAtStart());
	const XClient::WindowId id = MainWindowId();
	ASSERT_TRUE(m_x.waitFor([&] { return m_x.isViewable(id); }, 5000));
	m_x.clearEvents();

	for (int round = 1; round <= 20; ++round) {
		SCOPED_TRACE(round);
		// An incoming call brings the window to the front; the caller hangs up.
		ASSERT_NO_FATAL_FAILURE(Raise(TAVREL_INVITE_INCOMING, round, "sip:bob@example.org"));
		ASSERT_EQ(MainWindowId(), id) << "made anew by an incoming call";
		ASSERT_NO_FATAL_FAILURE(Raise(TAVREL_INVITE_CLOSED, round));
		ASSERT_EQ(MainWindowId(), id) << "made anew by the call's end";
		// Put away into the tray after the calls raised it, and brought back from there (a few times: each takes
		// the window manager a round of unmapping and mapping).
		if (round % 7 == 1) {
			ASSERT_NO_FATAL_FAILURE(PutAwayAndRestoreFromTray(id));
		}
	}
	// Kept on top through the window manager's state, and let go again.
	frame.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	EXPECT_TRUE(m_x.waitFor([&] { return m_x.hasNetWmState(id, "_NET_WM_STATE_ABOVE"); }, 5000)) << "not on top";
	frame.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
	EXPECT_TRUE(m_x.waitFor([&] { return !m_x.hasNetWmState(id, "_NET_WM_STATE_ABOVE"); }, 5000)) << "still on top";
	EXPECT_EQ(MainWindowId(), id);
	EXPECT_TRUE(m_x.exists(id));
	const QSize size = orvane::win::WidgetOf(&frame)->size();
	int madeLikeTheMainWindow = 0;
	for (const XClient::WindowEvent &event : m_x.events()) {
		EXPECT_FALSE(event.kind == XClient::WindowEvent::Kind::Destroyed && event.window == id);
		madeLikeTheMainWindow += event.kind == XClient::WindowEvent::Kind::Created && event.rect.size() == size;
	}
	EXPECT_EQ(madeLikeTheMainWindow, 0) << "X windows of the main window's size were made";
}

TEST_F(X11WindowsTest, AStartWithSignInMapsOnlyTheMainWindow)
{
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
	ASSERT_NO_FATAL_FAILURE(SignInAsAtStart());
	const XClient::WindowId id = MainWindowId();
	ASSERT_TRUE(m_x.waitFor([&] { return m_x.isViewable(id); }, 5000));
	// The server has shown the main window: what start-up mapped before it has been reported already.
	std::vector<std::string> others;
	for (const XClient::WindowEvent &event : m_x.events())
		if (event.kind == XClient::WindowEvent::Kind::Mapped && event.window != id) {
			const QRect rect = m_x.rectOf(event.window);
			others.push_back(std::to_string(rect.width()) + "x" + std::to_string(rect.height()));
		}
	EXPECT_TRUE(others.empty()) << "mapped besides the main window: " << ::testing::PrintToString(others);
}

} // namespace
