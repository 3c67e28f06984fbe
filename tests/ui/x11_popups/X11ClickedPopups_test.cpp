// Every pop-up of the program as a user meets it on a real X server (the test's own Xvfb): opened by a click
// through the server's input (XTest) on the control that owns it, and looked at in the server's own picture of
// the screen once the pop-up is mapped, on a bare server, under a window manager and under a window manager with
// a compositor. A pop-up must show its own picture there (what the widget draws, in the skin's colours), not
// black and not what lies under it.
#include "calls/LoginWnd.h"
#include "calls/MainFrame.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/UserInfo.h"
#include "history/HistoryList.h"
#include "history/HistoryWnd.h"
#include "localisation/LanguageStrings.h"
#include "support/DesktopSession.h"
#include "support/EventWait.h"
#include "support/PopupDriver.h"
#include "support/ProgramFixture.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "win/layers_only/QtBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The login window of the case that runs one (its modal run is the program thread's, not the case's).
CLoginWnd *s_login = nullptr;

// Opens the login window and clicks its account list's button.
void OpenAccountList(PopupDriver &d)
{
	d.PostToUi([] {
		CLoginWnd login;
		s_login = &login;
		login.DoModal(nullptr);
		s_login = nullptr;
	});
	ASSERT_NE(d.WaitForNewWindow(), 0u) << "no login window";
	const HWND account = d.OnUi([] {
		CWnd *combo = s_login ? s_login->GetDlgItem(CLoginWnd::IDC_CMB_USERNAME) : nullptr;
		auto *list = qobject_cast<QComboBox *>(orvane::win::WidgetOf(combo));
		if (list)
			for (const char *name : {"alice", "bob", "carol"})
				list->addItem(QString::fromLatin1(name));
		return list ? combo->GetSafeHwnd() : nullptr;
	});
	ASSERT_NE(account, nullptr);
	ASSERT_TRUE(d.WaitUntilPlaced(account));
	const QSize size = d.OnUi([account] { return orvane::win::WidgetOf(account)->size(); });
	d.ClickWindow(account, QPoint(size.width() - 6, size.height() / 2));
}

void CloseAccountList(QWidget *popup)
{
	popup->hide();
	if (s_login)
		s_login->EndDialog(IDCANCEL);
}

class X11ClickedPopupsTest : public ::testing::TestWithParam<DesktopSession::Kind> {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "not on the test's own X server";
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkin());
	}

	void SetUp() override
	{
		ASSERT_TRUE(m_desktop.start(GetParam())) << m_desktop.error();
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
		ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
		m_frame->AddHistoryEntry("2026-01-02 10:00:00", "sip:bob@example.org", "bob", 1);
		m_frame->AddHistoryEntry("2026-01-02 11:00:00", "sip:600@example.org", "600", 2);
		QWidget *frame = orvane::win::WidgetOf(m_frame.get());
		ASSERT_NE(frame, nullptr);
		ASSERT_TRUE(WaitUntil([&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 15000));
	}

	void TearDown() override
	{
		m_program.Close();
		TavrelRecording::Reset();
		m_desktop.stop();
	}

	// The cases run on their own thread, as a user beside the program; the program's thread runs its loops.
	void RunCases(const std::vector<PopupCase> &cases)
	{
		std::atomic<bool> done = false;
		std::thread user([&] {
			PopupDriver driver(DesktopSession::NameOf(GetParam()), ORVANE_BINARY_DIR "/snapshots/x11");
			if (!driver.ready())
				ADD_FAILURE() << "no X connection for the test";
			else if (!driver.WaitUntilPlaced(m_frame->GetSafeHwnd()))
				ADD_FAILURE() << "the main window is not on the screen where the program has it";
			else
				for (const PopupCase &c : cases)
					driver.Run(c);
			done = true;
		});
		EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 240000));
		user.join();
	}

	HWND Control(UINT id) const
	{
		CWnd *control = m_frame->GetDlgItem(int(id));
		return control ? control->GetSafeHwnd() : nullptr;
	}

	DesktopSession m_desktop;
	ProgramState m_program;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
};

TEST_P(X11ClickedPopupsTest, EveryPopupOfTheMainWindowIsDrawnWhenClicked)
{
	const HWND menuButton = Control(CMainFrame::IDC_BTN_DOWNMENU);
	const HWND statusButton = Control(CMainFrame::IDC_BTN_STATUSLIST);
	CMainFrame *frame = m_frame.get();
	const std::vector<PopupCase> cases = {
	    {"main_menu", PopupLook::Menu, [menuButton](PopupDriver &d) { d.ClickWindow(menuButton); }},
	    {"status_menu", PopupLook::Menu, [statusButton](PopupDriver &d) { d.ClickWindow(statusButton); }},
	    {"history_menu", PopupLook::Menu,
	     [frame](PopupDriver &d) {
		     d.OnUi([frame] { frame->ShowTab(CMainFrame::TAB_HISTORY); });
		     d.ClickWindow(d.OnUi([frame] { return frame->GetHistoryWnd()->GetList()->GetSafeHwnd(); }), {20, 12}, 3);
	     }},
	    {"account_list", PopupLook::Window, OpenAccountList, CloseAccountList},
	};
	RunCases(cases);
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11ClickedPopupsTest,
                         ::testing::Values(DesktopSession::Kind::Bare, DesktopSession::Kind::WindowManager,
                                           DesktopSession::Kind::Composited),
                         [](const auto &info) { return std::string(DesktopSession::NameOf(info.param)); });

} // namespace
