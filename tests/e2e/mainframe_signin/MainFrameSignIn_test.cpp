// The main window signing in with the real SDK at the rig's Kamailio on 127.0.0.1:5099: a good account registers
// and shows it, a wrong password does not, and exit unregisters at the server.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "calls/MessageBox.h"
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "support/WindowSnapshot.h"
#include "uikit/UIKit.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const CString &Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

class MainFrameSignIn : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		// Login windows after a sign-out are closed at once; the tests open a database where they need one.
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program));
	}

	void TearDown() override
	{
		m_program.Close();
		m_rig.stop();
	}

	// Created as start-up does; its sign-in timer signs in a second later.
	CMainFrame &Create(const UserInfo &account)
	{
		theUser() = account;
		EXPECT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
		return *m_frame;
	}

	CString StatusButtonText() const
	{
		CString text;
		m_frame->GetDlgItem(CMainFrame::IDC_BTN_STATUSLIST)->GetWindowText(text);
		return text;
	}

	bool WaitForContacts(const std::string &user, int count, int ms)
	{
		return WaitUntil([&] { return m_rig.contactCount(user) == count; }, ms);
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
};

TEST_F(MainFrameSignIn, GoodAccountRegistersShowsItAndExitUnregisters)
{
	CMainFrame &frame = Create(RigAccount("alice"));
	ASSERT_TRUE(WaitUntil([&] { return StatusButtonText() == Text(L"MENU_STATUS", 16000); }, 10000))
	    << StatusButtonText().str();
	EXPECT_TRUE(frame.IsSdkInitialized());
	EXPECT_TRUE(frame.GetTabPane(CMainFrame::TAB_CALLPHONES)->IsWindowVisible());
	EXPECT_TRUE(frame.IsInClipboardViewerChain());
	EXPECT_TRUE(WaitForContacts("alice", 1, 5000));
	// The call tab marks the account registered on this event and names it in the status line.
	EXPECT_TRUE(frame.IsRegistered());
	EXPECT_EQ(frame.GetStatusText(), L"alice");
	EXPECT_TRUE(SaveWindowPng(frame.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "mainframe_e2e_signed_in")));

	const std::string dbPath = m_program.home.path("exit.db");
	ASSERT_TRUE(theDatabase().Open(dbPath));
	frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_EXIT, 0), 0);
	EXPECT_FALSE(frame.IsWindow());
	EXPECT_FALSE(frame.IsSdkInitialized());
	EXPECT_FALSE(theDatabase().IsOpen());
	EXPECT_TRUE(WaitForContacts("alice", 0, 5000)) << "still registered after exit";
}

TEST_F(MainFrameSignIn, WrongPasswordShowsTheFailureAndSignsOutToTheLoginWindow)
{
	// What the lines and the main window show when the login window comes back.
	int logins = 0;
	bool instanceGone = false;
	CString lineStatus, statusLine;
	std::vector<std::string> shown;
	SetModalRunHook([&](CWnd &window) {
		// First a box tells why; it only needs its OK.
		if (auto *box = dynamic_cast<CMessageBox *>(&window)) {
			shown.push_back("box: " + Utf8FromCString(box->GetText()));
			window.EndDialog(IDOK);
			return;
		}
		shown.push_back("login");
		++logins;
		instanceGone = !m_frame->IsSdkInitialized();
		lineStatus = m_frame->GetCallPhonesWnd()->GetDlgItem(CCallPhonesWnd::IDC_STA_LINE2)->GetWindowTextString();
		statusLine = m_frame->GetStatusText();
		window.EndDialog(IDCLOSE);
	});
	CMainFrame &frame = Create(RigAccount("bob", KamailioRig::kDomain, "wrong"));
	ASSERT_TRUE(WaitUntil([&] { return logins > 0; }, 10000)) << frame.GetStatusText().str();
	EXPECT_EQ(logins, 1);
	EXPECT_TRUE(instanceGone) << "signed out before the login window";
	// The server's answer to the wrong password, as it came.
	const std::string reason = Utf8FromCString(Text(L"CALL_WND", 30014)) + " 401 - Unauthorized";
	EXPECT_EQ(Utf8FromCString(lineStatus), reason);
	EXPECT_EQ(shown, (std::vector<std::string>{"box: " + reason, "login"})) << "told why before the login window";
	EXPECT_EQ(Utf8FromCString(statusLine), "bob: " + Utf8FromCString(Text(L"CALL_WND", 30013)));
	EXPECT_FALSE(frame.IsRegistered());
	EXPECT_FALSE(frame.IsSdkInitialized());
	EXPECT_NE(StatusButtonText(), Text(L"MENU_STATUS", 16000));
	EXPECT_EQ(m_rig.contactCount("bob"), 0);
	// Closing the login window leaves the program running, signed out, the failure still in view.
	EXPECT_TRUE(frame.IsWindow());
	EXPECT_EQ(
	    Utf8FromCString(frame.GetCallPhonesWnd()->GetDlgItem(CCallPhonesWnd::IDC_STA_LINE2)->GetWindowTextString()),
	    Utf8FromCString(lineStatus));
}

TEST_F(MainFrameSignIn, SignOutUnregistersAtTheServer)
{
	ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("carol")));
	CMainFrame &frame = *m_frame;
	EXPECT_EQ(StatusButtonText(), Text(L"MENU_STATUS", 16000));
	frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_SIGN_OUT, 0), 0);
	EXPECT_FALSE(frame.IsSdkInitialized());
	EXPECT_EQ(frame.GetStatusText(), Text(L"MAIN_WND", 35004));
	EXPECT_TRUE(WaitForContacts("carol", 0, 5000));
	EXPECT_TRUE(frame.IsWindow());
}

} // namespace
