// Calls on the call tab of the real main window, signed in as alice at the rig's Kamailio on 127.0.0.1:5099,
// with bob as a real peer: each call ends with its row in the History table.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/SkinButton.h"
#include "uikit/UIKit.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using W = CCallPhonesWnd;

// One History table row as the tests read it: the History text, the Number, and the CallType
// parsed to an integer.
struct HistoryRow {
	std::string text;
	std::string number;
	int type = 0;
	// The last eight characters hold the call time, e.g. "... 00:01:05" gives "00:01:05". Text
	// shorter than eight is returned whole.
	std::string Duration() const { return text.size() >= 8 ? text.substr(text.size() - 8) : text; }
};

class CallFlowRig : public ::testing::Test {
protected:
	// Skin and English strings load once per suite, before any window exists. Status checks
	// compare against these loaded strings.
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		// The registrar starts before the program is prepared. Bob registers before alice signs
		// in, so he is reachable from the first test step.
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program, {&DatabaseSchema::History}));

		m_bob = std::make_unique<PeerClient>("bob");
		ASSERT_TRUE(m_bob->start()) << m_bob->error();
		ASSERT_TRUE(m_bob->registerUser("bob", KamailioRig::password("bob"), "Bob")) << m_bob->transcript();

		ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice")));
		m_lines = m_frame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr) << "the call tab is the call-lines window";
	}

	void TearDown() override
	{
		// Teardown runs in reverse of SetUp: the frame and bob go before the program closes, and
		// the registrar stops last.
		m_frame.reset();
		m_bob.reset();
		m_program.Close();
		m_rig.stop();
	}

	void Click(UINT id)
	{
		CWnd *button = m_lines->GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		// Sends the same WM_COMMAND a real click would, so the window's own handler runs. A
		// missing control fails the test with its id.
		m_lines->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->m_hWnd));
	}

	std::string Status() const
	{
		CWnd *label = m_lines->GetDlgItem(W::IDC_STA_LINE2);
		// Reads the status line, or "<no label>" when the control is absent, so a failed
		// comparison still prints something.
		return label ? Utf8FromCString(label->GetWindowTextString()) : "<no label>";
	}

	std::vector<HistoryRow> Rows()
	{
		std::vector<HistoryRow> rows;
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		// A failed query yields no rows, so WaitForRows keeps polling rather than failing at once.
		if (!theDatabase().Query("select * from History", table, count, columns, error))
			return rows;
		for (int row = 0; row < count; ++row) {
			auto cell = [&](const char *column) {
				// Cells are looked up by column name. A missing cell becomes empty, and an empty
				// CallType parses to 0.
				const char *value = SqlCell(table, columns, row, column);
				return std::string(value ? value : "");
			};
			rows.push_back({cell("History"), cell("Number"), std::atoi(cell("CallType").c_str())});
		}
		TavSQL::FreeTable(table);
		return rows;
	}

	// The peer printed a matching line; the event loop runs meanwhile, so the window handles its SDK events.
	bool BobSaw(const std::string &pattern)
	{
		return WaitUntil([&] { return m_bob->seen(pattern); }, 10000);
	}

	bool WaitForRows(size_t count)
	{
		// Each poll re-reads the whole table, and the wait passes at count rows or more within
		// 10000 ms.
		return WaitUntil([&] { return Rows().size() >= count; }, 10000);
	}

	// The line's call time has run a second: the call lasts long enough to have a duration.
	bool WaitForASecondOfCall(int line)
	{
		return WaitUntil(
		    [&] {
			    // Polls line's timer text for the one-second mark for up to 5000 ms.
			    return Utf8FromCString(m_lines->GetSession(line).GetTimeText()).find("00:00:01") != std::string::npos;
		    },
		    5000);
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	// Aliases the program's own main frame, so resetting m_frame destroys the frame the program
	// holds. m_program is declared first, so it exists when this is bound.
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	CCallPhonesWnd *m_lines = nullptr;
};

TEST_F(CallFlowRig, OutgoingCallAnsweredThenHungUpByThePeer)
{
	ASSERT_TRUE(m_bob->command("autoanswer on"));
	m_lines->SetComboText(L"bob");
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(BobSaw("^incoming sip:alice@127.0.0.1")) << m_bob->transcript();
	ASSERT_TRUE(BobSaw("^audio-codec ")) << m_bob->transcript();
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).m_info.m_startTick != 0; }, 10000))
	    << "the call never connected on line 1: " << Status();
	EXPECT_EQ(Status(), Utf8FromCString(theStrings().Get(L"CALL_WND", 30004)));
	ASSERT_TRUE(WaitForASecondOfCall(1));

	ASSERT_TRUE(m_bob->command("hangup"));
	ASSERT_TRUE(WaitForRows(1)) << Status();
	EXPECT_TRUE(m_lines->GetSession(1).IsFree());
	const std::vector<HistoryRow> rows = Rows();
	ASSERT_EQ(rows.size(), 1u);
	EXPECT_EQ(rows[0].type, 2);
	EXPECT_EQ(rows[0].number, "bob");
	EXPECT_NE(rows[0].Duration(), "00:00:00") << rows[0].text;
}

// The main window's exit after an outgoing call, ended or still up: the registrar keeps no contact of alice.
TEST_F(CallFlowRig, ExitAfterACallUnregisters)
{
	// The first pass uses the frame SetUp made. Each pass ends by destroying the frame and bob, so
	// the second pass rebuilds both.
	for (const bool callStillUp : {false, true}) {
		SCOPED_TRACE(callStillUp ? "call still up at the exit" : "call ended before the exit");
		if (!m_frame) {
			m_bob = std::make_unique<PeerClient>("bob");
			ASSERT_TRUE(m_bob->start()) << m_bob->error();
			ASSERT_TRUE(m_bob->registerUser("bob", KamailioRig::password("bob"), "Bob")) << m_bob->transcript();
			theUser() = RigAccount("alice"); // the exit emptied it
			// The new frame signs in by its own timer while hidden, and must register before it
			// dials.
			ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs, ProgramState::Showing::Hidden));
			ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, 10000)) << m_rig.log();
			m_lines = m_frame->GetCallPhonesWnd();
		}
		ASSERT_TRUE(m_bob->command("autoanswer on"));
		m_lines->SetComboText(L"bob");
		Click(W::IDC_BTN_DIAL);
		ASSERT_TRUE(BobSaw("^audio-codec ")) << m_bob->transcript();
		if (!callStillUp) {
			ASSERT_TRUE(m_bob->command("hangup"));
			ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsFree(); }, 10000)) << Status();
		}
		// One contact of alice before the exit makes the zero afterwards show that the exit
		// removed it.
		ASSERT_EQ(m_rig.contactCount("alice"), 1);

		m_frame->OnExit();
		EXPECT_TRUE(m_rig.waitForContacts("alice", 0, 5s)) << "alice still at the registrar after the exit";
		if (callStillUp) {
			// A call still up at the exit must also be ended towards bob.
			EXPECT_TRUE(BobSaw("^call-state (End|Released)")) << m_bob->transcript();
		}
		m_frame.reset();
		m_bob.reset();
		ASSERT_TRUE(theDatabase().Open(m_program.home.path(kRigDatabase))); // the exit closed it
	}
}

TEST_F(CallFlowRig, IncomingCallAnsweredWithTheDialButton)
{
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsIncoming(); }, 10000)) << m_bob->transcript();
	EXPECT_NE(Utf8FromCString(m_lines->GetSession(1).GetPartyText()).find("Bob <bob@127.0.0.1"), std::string::npos)
	    << Utf8FromCString(m_lines->GetSession(1).GetPartyText());

	// On an incoming call the dial button answers rather than dials.
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(BobSaw("^call-state StreamsRunning$")) << m_bob->transcript();
	EXPECT_TRUE(m_lines->GetSession(1).IsActive());
	ASSERT_TRUE(WaitForASecondOfCall(1));

	// Alice ends the answered call herself, which is expected to record CallType 1.
	Click(W::IDC_BTN_HANGUP);
	EXPECT_TRUE(BobSaw("^call-state (End|Released)")) << m_bob->transcript();
	ASSERT_TRUE(WaitForRows(1));
	const std::vector<HistoryRow> rows = Rows();
	EXPECT_EQ(rows[0].type, 1);
	EXPECT_EQ(rows[0].number, "bob");
	EXPECT_NE(rows[0].Duration(), "00:00:00") << rows[0].text;
}

TEST_F(CallFlowRig, RejectedCallIsSeenByThePeerAsBusy)
{
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsIncoming(); }, 10000)) << m_bob->transcript();
	// Hangup on a ringing call rejects it. Bob sees SIP 486, and the row is stored with CallType
	// 3.
	Click(W::IDC_BTN_HANGUP);
	EXPECT_TRUE(BobSaw("^call-state Error 486$")) << m_bob->transcript();
	ASSERT_TRUE(WaitForRows(1));
	EXPECT_EQ(Rows()[0].type, 3);
	EXPECT_TRUE(m_lines->GetSession(1).IsFree());
}

TEST_F(CallFlowRig, CallWhileDoNotDisturbIsRejectedAndRecorded)
{
	auto *dnd = dynamic_cast<CSkinButton *>(m_lines->GetDlgItem(W::IDC_CHK_DND));
	ASSERT_NE(dnd, nullptr);
	// With do-not-disturb checked, the call is rejected without any click, yet still recorded with
	// CallType 3, a zero duration and status string 30016.
	dnd->SetCheck(BST_CHECKED);
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	EXPECT_TRUE(BobSaw("^call-state Error 486$")) << m_bob->transcript();
	ASSERT_TRUE(WaitForRows(1));
	const std::vector<HistoryRow> rows = Rows();
	EXPECT_EQ(rows[0].type, 3);
	EXPECT_EQ(rows[0].number, "bob");
	EXPECT_EQ(rows[0].Duration(), "00:00:00");
	EXPECT_TRUE(m_lines->GetSession(1).IsFree());
	EXPECT_EQ(Status(), Utf8FromCString(theStrings().Get(L"CALL_WND", 30016)));
}

} // namespace
