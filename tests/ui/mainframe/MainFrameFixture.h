// The main window on the program's skin with the recording SDK: the fixture its tests share.
#pragma once

#include "calls/CallPhonesWnd.h"
#include "calls/LoginWnd.h"
#include "calls/MainFrame.h"
#include "calls/MessageBox.h"
#include "calls/VoipEvent.h"
#include "core/Crypto.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"
#include "support/ProgramFixture.h"
#include "support/WindowSnapshot.h"
#include "tavrel/TavrelRecording.h"
#include "uikit/SkinButton.h"
#include "uikit/UIKit.h"
#include "win/Clipboard.h"
#include "win/CodePage.h"
#include "win/GlobalMemory.h"
#include "win/MessageBox.h"
#include "win/TestSeams.h"
#include "win/TrayIcon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mainframe_test {

using Calls = std::vector<std::string>;

// Looks the string up by section and numeric key in the language table that SetUpTestSuite loads,
// so expectations follow whatever the English load supplies rather than literal text.
inline const CString &Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

// Produces the password in the encrypted hex form the user record keeps; a failed encryption is
// recorded as a non-fatal failure and whatever is in hex is still returned.
inline std::string Stored(const std::string &plain)
{
	std::string hex;
	EXPECT_TRUE(Crypto::Encrypt(plain, hex));
	return hex;
}

// Keeps only the function names of the recorded SDK calls, in recording order, so a test can
// compare a whole sequence against a Calls literal.
inline Calls Names()
{
	Calls names;
	for (const TavrelRecording::Call &call : TavrelRecording::Calls())
		names.push_back(call.function);
	return names;
}

// Every field is filled, so sign-in has nothing to refuse; the re-login tests start from this and
// clear Password to make saving the account fail.
inline UserInfo GoodAccount()
{
	UserInfo user;
	user.UserName = "alice";
	user.AuthName = "alice";
	user.Password = Stored("alicepw");
	user.ProxyServer = "sip.example.org";
	user.ProxyPort = 5060;
	user.UserDomain = "example.org";
	user.displayName = "Alice";
	user.RegVal = 120;
	user.Transport = 0;
	return user;
}

class MainFrameTest : public ::testing::Test {
protected:
	// Skin and strings are loaded once for the suite; ASSERT_NO_FATAL_FAILURE turns a failed load
	// into a fatal setup failure.
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		// Recording is reset before options and user are replaced, so nothing recorded by an
		// earlier test is left in the log.
		TavrelRecording::Reset();
		m_program.FreshOptions();
		theUser() = GoodAccount();
		// Baseline of live SDK events: tests raise an event and wait until the count falls back to
		// this value, which means the window has finished handling it.
		m_liveEvents = SdkEvent::LiveCount();
	}

	void TearDown() override
	{
		// The modal hook goes before the program closes, so windows shown while closing do not run
		// a test's script.
		SetModalRunHook({});
		m_program.Close();
		// Reset again after Close, because closing the window makes SDK calls of its own.
		TavrelRecording::Reset();
	}

	// The main window as start-up creates it, with its sign-in timer stopped (tests sign in themselves).
	CMainFrame &CreateFrame(bool keepTimer = false)
	{
		EXPECT_TRUE(m_program.CreateMainFrame(keepTimer ? ProgramState::SignInTimer::Runs
		                                                : ProgramState::SignInTimer::Stopped));
		return *m_frame;
	}

	CMainFrame &SignedIn()
	{
		CMainFrame &frame = CreateFrame();
		EXPECT_TRUE(frame.SignIn());
		// Sign-in's calls are cleared so a test sees only the calls its own steps cause; for
		// example, after a sign-out Names() can equal {"Tavrel_unInitialize"} exactly.
		TavrelRecording::ClearCalls();
		return frame;
	}

	CString StatusButtonText() const
	{
		CString text;
		m_frame->GetDlgItem(CMainFrame::IDC_BTN_STATUSLIST)->GetWindowText(text);
		return text;
	}

	// Returns the checked tab as 0 to 2, -1 when none is checked, or -2 when more than one is; a
	// control that is not a CSkinButton counts as unchecked.
	int CheckedTab() const
	{
		int checked = -1;
		for (UINT id : {CMainFrame::IDC_RAD_CONTACTS, CMainFrame::IDC_RAD_CALLPHONES, CMainFrame::IDC_RAD_HISTORY}) {
			auto *button = dynamic_cast<CSkinButton *>(m_frame->GetDlgItem(int(id)));
			if (button && button->GetCheck() == BST_CHECKED) {
				if (checked != -1)
					return -2; // more than one
				// The index is the id's offset from IDC_RAD_CONTACTS, so it lines up with
				// VisibleTab's pane numbers only while the three ids stay consecutive in this
				// order.
				checked = int(id - CMainFrame::IDC_RAD_CONTACTS);
			}
		}
		return checked;
	}

	// Same convention as CheckedTab over the three panes: the visible index, -1 for none, -2 for
	// several.
	int VisibleTab() const
	{
		int visible = -1;
		for (int tab = 0; tab < 3; ++tab) {
			if (m_frame->GetTabPane(tab)->IsWindowVisible()) {
				if (visible != -1)
					return -2;
				visible = tab;
			}
		}
		return visible;
	}

	ProgramState m_program;
	// Reference members bound to m_program's parts; they are declared after m_program so they bind
	// once it exists. A test's m_frame.reset() destroys the window.
	TempHome &m_home = m_program.home;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	int m_liveEvents = 0;
};

// --- Creation and tabs ----------------------------------------------------------------------------------------

} // namespace mainframe_test
