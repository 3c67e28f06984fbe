// The call tab of the main window signed in against the rig: the registered state on the lines, and the
// voicemail button when the rig's voicemail server says messages wait.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"

#include "rig/KamailioRig.h"
#include "rig/MwiNotifier.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/UIKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string U8(const CString &text) { return Utf8FromCString(text); }

class CallTabRig : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(rig.start()) << rig.error();

		UserInfo user = RigAccount("alice");
		user.displayName = "Alice";
		theUser() = user;
		program.FreshOptions();
	}
	void TearDown() override
	{
		if (frame)
			frame->SignOut(false);
		program.Close();
	}

	std::string Label(int which) const
	{
		CWnd *label = frame->GetCallPhonesWnd()->GetDlgItem(int(CCallPhonesWnd::IDC_STA_LINE1) + which - 1);
		return label ? U8(label->GetWindowTextString()) : "<no label>";
	}

	ProgramState program;
	KamailioRig rig;
	std::unique_ptr<CMainFrame> &frame = program.mainFrame;
};

TEST_F(CallTabRig, SignedInTheLinesShowTheRegisteredStateAndWaitingMessagesTheVoicemailButton)
{
	// Only the call tab's handler of the registration event sets the mark the sign-in waits for.
	ASSERT_NO_FATAL_FAILURE(SignInAtRig(program, rig, theUser()));
	CCallPhonesWnd *lines = frame->GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	ASSERT_EQ(frame->GetTabPane(CMainFrame::TAB_CALLPHONES), lines) << "the call tab is the call-lines window";
	EXPECT_TRUE(lines->IsWindowVisible());
	EXPECT_EQ(U8(frame->GetStatusText()), "alice");
	EXPECT_EQ(Label(1), "");
	EXPECT_EQ(Label(2), U8(theStrings().Get(L"CALL_WND", 30002)));
	EXPECT_EQ(Label(3), U8(theStrings().Get(L"CALL_WND", 30003)));
	for (int line = 1; line <= CCallPhonesWnd::LineCount; ++line) {
		SCOPED_TRACE(line);
		EXPECT_EQ(U8(lines->GetSession(line).GetStatusText()), "Ready");
		EXPECT_EQ(U8(lines->GetSession(line).GetTimeText()), "Registered");
	}
	CWnd *voicemail = lines->GetDlgItem(CCallPhonesWnd::IDC_BTN_VM);
	ASSERT_NE(voicemail, nullptr);
	EXPECT_FALSE(voicemail->IsWindowVisible());

	// The voicemail server's notice reaches the lines through the SDK and the main window.
	ASSERT_EQ(MwiNotifier::notify("alice", 2, 0), 200);
	EXPECT_TRUE(WaitUntil([&] { return voicemail->IsWindowVisible() != FALSE; }, 5000));
	// And the button follows the count: none waiting hides it again.
	ASSERT_EQ(MwiNotifier::notify("alice", 0, 2), 200);
	EXPECT_TRUE(WaitUntil([&] { return voicemail->IsWindowVisible() == FALSE; }, 5000));
}

} // namespace
