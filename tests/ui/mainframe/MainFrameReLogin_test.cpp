// The main window's re-login after a sign-out: the login window, saving the account, giving up.
#include "MainFrameFixture.h"

namespace {

using namespace mainframe_test;

class ReLoginTest : public MainFrameTest {
protected:
	// Both hooks are cleared before the base TearDown closes the program; the two lambdas capture
	// this, so they must not outlive the fixture.
	void TearDown() override
	{
		SetModalRunHook({});
		SetMessageBoxHandlerForTesting({});
		MainFrameTest::TearDown();
	}

	// complete false: the account lacks its password, so saving it fails.
	void Script(std::vector<int> endings, bool complete = true)
	{
		// Each modal window shown takes the next scripted ending; once the script runs out it
		// cancels, so a window that keeps reopening still stops. ThreeFailedSavesGiveUp scripts
		// four IDOKs, yet only three are taken.
		m_endings = std::move(endings);
		SetModalRunHook([this, complete](CWnd &window) {
			const int ending = m_showings < int(m_endings.size()) ? m_endings[size_t(m_showings)] : IDCANCEL;
			++m_showings;
			UserInfo account = GoodAccount();
			account.UserName = "bob";
			account.ProxyServer = "127.0.0.1";
			account.ProxyPort = 5099;
			if (!complete)
				account.Password.clear();
			theUser() = account;
			window.EndDialog(ending);
		});
		// Records every message box's text and answers it with IDOK, so the tests can count boxes
		// and compare their text.
		SetMessageBoxHandlerForTesting([this](const MessageBoxRequest &request) {
			m_boxes.push_back(request.text);
			return IDOK;
		});
	}

	void OpenDatabase()
	{
		// A fresh database holding only the User table, so saving the re-entered account has a
		// table to write to.
		ASSERT_TRUE(theDatabase().Open(m_home.path("relogin.db")));
		ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(DatabaseSchema::User)));
	}

	std::vector<int> m_endings;
	int m_showings = 0;
	std::vector<CString> m_boxes;
};

TEST_F(ReLoginTest, ClosingTheLoginWindowLeavesTheProgramSignedOut)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	Script({IDCLOSE});
	// With IDCLOSE the program stays signed out: one showing, no box, only the SDK's uninitialise
	// call recorded, and the main window still exists.
	EXPECT_FALSE(frame.OnSignOut());
	EXPECT_EQ(m_showings, 1);
	EXPECT_TRUE(m_boxes.empty());
	EXPECT_FALSE(frame.IsSdkInitialized());
	EXPECT_EQ(Names(), Calls{"Tavrel_unInitialize"});
	EXPECT_TRUE(frame.IsWindow());
}

TEST_F(ReLoginTest, ASavedAccountSignsInAgain)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	Script({IDOK});
	EXPECT_TRUE(frame.OnSignOut());
	EXPECT_EQ(m_showings, 1);
	EXPECT_TRUE(frame.IsSdkInitialized());
	// The saved account comes from the script, so setUser must carry "bob"; the new instance's
	// calls run from unInitialize to registerServer.
	const auto setUser = TavrelRecording::CallsOf("Tavrel_setUser");
	ASSERT_EQ(setUser.size(), 1u);
	EXPECT_EQ(setUser[0].args.at(0), "bob");
	EXPECT_EQ(Names().front(), "Tavrel_unInitialize");
	EXPECT_EQ(Names().back(), "Tavrel_registerServer");
}

TEST_F(ReLoginTest, ThreeFailedSavesGiveUp)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	// Each failed save shows one box with the MAIN_WND 35010 text and then reopens the login
	// window; after the third failure the loop stops, even though a fourth IDOK is scripted.
	Script({IDOK, IDOK, IDOK, IDOK}, false);
	EXPECT_FALSE(frame.OnSignOut());
	EXPECT_EQ(m_showings, 3);
	ASSERT_EQ(m_boxes.size(), 3u);
	for (const CString &text : m_boxes) {
		EXPECT_EQ(text, Text(L"MAIN_WND", 35010));
	}
	EXPECT_FALSE(frame.IsSdkInitialized());
}

TEST_F(ReLoginTest, AFailedSaveThenACancel)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	// The failed save brings the window back a second time; the cancel ends the loop with only the
	// single box from the save.
	Script({IDOK, IDCANCEL}, false);
	EXPECT_FALSE(frame.OnSignOut());
	EXPECT_EQ(m_showings, 2);
	EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(ReLoginTest, SignOutIsNotEnteredAgainWhileItRuns)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	bool nested = true;
	// Only fills m_endings; the hook below ignores it and ends the window with IDCLOSE itself.
	m_endings = {IDCLOSE};
	SetModalRunHook([&](CWnd &window) {
		++m_showings;
		// A second registration failure handled while the login window runs.
		nested = frame.OnSignOut();
		window.EndDialog(IDCLOSE);
	});
	// The nested call made from inside the login window returns false at once: no second login
	// window is shown and no second uninitialise is recorded.
	EXPECT_FALSE(frame.OnSignOut());
	EXPECT_FALSE(nested);
	EXPECT_EQ(m_showings, 1);
	EXPECT_EQ(Names(), Calls{"Tavrel_unInitialize"});
}

TEST_F(ReLoginTest, EveryNewInstanceIsMutedAsTheBoxesShow)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	CCallPhonesWnd *lines = frame.GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	auto *mic = dynamic_cast<CSkinButton *>(lines->GetDlgItem(CCallPhonesWnd::IDC_CHK_MUTEMIC));
	auto *speaker = dynamic_cast<CSkinButton *>(lines->GetDlgItem(CCallPhonesWnd::IDC_CHK_MUTESPK));
	ASSERT_TRUE(mic && speaker);
	const auto muteCalls = [] {
		Calls texts;
		for (const char *name : {"Tavrel_muteMicrophone", "Tavrel_muteSpeaker"})
			for (const TavrelRecording::Call &call : TavrelRecording::CallsOf(name))
				texts.push_back(call.Text());
		return texts;
	};
	// The mute boxes' state must carry over to each new instance: a checked microphone box gives
	// muteMicrophone(1) and an unchecked speaker box gives muteSpeaker(0).
	mic->SetCheck(BST_CHECKED);
	// A sign-out and a sign-in through the login window.
	Script({IDOK, IDOK});
	TavrelRecording::ClearCalls();
	ASSERT_TRUE(frame.OnSignOut());
	EXPECT_EQ(muteCalls(), (Calls{"Tavrel_muteMicrophone(1)", "Tavrel_muteSpeaker(0)"}));

	// The sign-in that follows a registration failure, with the other box checked.
	mic->SetCheck(BST_UNCHECKED);
	speaker->SetCheck(BST_CHECKED);
	// The second hook tells the login window apart from the box that reports the failure; only
	// login windows are counted, so m_showings reaches 2 (one from the sign-out above).
	SetModalRunHook([this](CWnd &window) {
		if (!dynamic_cast<CLoginWnd *>(&window)) {
			window.EndDialog(IDOK); // the box that tells why
			return;
		}
		++m_showings;
		theUser() = GoodAccount();
		window.EndDialog(IDOK);
	});
	TavrelRecording::ClearCalls();
	TavrelEventFields failure;
	failure.type = TAVREL_REGISTER_FAILURE;
	failure.statusCode = 403;
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(failure));
	// The failure is raised on another thread, so the checks wait until the window has finished
	// handling it.
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	EXPECT_EQ(m_showings, 2);
	ASSERT_TRUE(frame.IsSdkInitialized());
	EXPECT_EQ(muteCalls(), (Calls{"Tavrel_muteMicrophone(0)", "Tavrel_muteSpeaker(1)"}));
}

TEST_F(ReLoginTest, ASignOutEndsTheConferenceAndTheNextInstanceStartsWithout)
{
	OpenDatabase();
	CMainFrame &frame = SignedIn();
	CCallPhonesWnd *lines = frame.GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	auto *conference = dynamic_cast<CSkinButton *>(lines->GetDlgItem(CCallPhonesWnd::IDC_CHK_CONFERENCE));
	ASSERT_NE(conference, nullptr);
	const auto raise = [&](int type, int session) {
		TavrelEventFields fields;
		fields.type = type;
		fields.sessionId = session;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	};
	const auto callAnswered = [&](int session) {
		// Makes the SDK's call function return the session id, so the dialled call carries the id
		// that the answered event then names.
		TavrelRecording::SetResult("Tavrel_call", session);
		ASSERT_TRUE(frame.DialNumber(L"100"));
		raise(TAVREL_INVITE_ANSWERED, session);
	};
	raise(TAVREL_REGISTER_SUCCESS, 0);
	callAnswered(41);
	conference->SetCheck(BST_CHECKED);
	lines->SendMessage(WM_COMMAND, MAKEWPARAM(CCallPhonesWnd::IDC_CHK_CONFERENCE, BN_CLICKED),
	                   LPARAM(conference->GetSafeHwnd()));
	// Before the sign-out the conference has one member and its label shows text; afterwards the
	// box, the member list and the label must all be cleared.
	ASSERT_EQ(lines->GetConference().GetCount(), 1);
	ASSERT_NE(lines->GetDlgItem(CCallPhonesWnd::IDC_STA_CONFERENCE)->GetWindowTextString(), L"");

	Script({IDOK});
	ASSERT_TRUE(frame.OnSignOut());
	ASSERT_TRUE(frame.IsSdkInitialized());
	EXPECT_NE(conference->GetCheck(), BST_CHECKED);
	EXPECT_EQ(lines->GetConference().GetCount(), 0);
	EXPECT_EQ(lines->GetDlgItem(CCallPhonesWnd::IDC_STA_CONFERENCE)->GetWindowTextString(), L"");
	// A call on the new instance joins no conference the new instance never made.
	raise(TAVREL_REGISTER_SUCCESS, 0);
	TavrelRecording::ClearCalls();
	// Dialled on the new instance after the conference was cleared, the call must not be joined to
	// the old conference.
	callAnswered(42);
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_joinToConference").empty());
	EXPECT_EQ(lines->GetConference().GetCount(), 0);
}

// --- Tray icon and clipboard viewer chain -----------------------------------------------------------------------

} // namespace
