// The life of a call on the lines: outgoing and incoming calls, their progress, their ends and the history
// entry each leaves, driven through the window's buttons and SDK events.
#include "CallFlowFixture.h"

#include "core/TextConversions.h"

#include "support/WindowSnapshot.h"
#include "uikit/SkinButton.h"

namespace {

using W = CCallPhonesWnd;

// 2025-12-15 12:00:00 UTC, the fixture's wall clock at the start.
const std::string Start = "2025-12-15 12:00:00 PM";

// The requests that bring the main window up with the call tab.
const std::initializer_list<std::string_view> kBringingUp = {"BringToFront", "ShowCallPhonesTab"};

TEST_F(CallFlowTest, OutgoingAnsweredThenClosedRemotely)
{
	Dial("100", 41);
	// The window first asks the SDK to call the number, then sets the video window for the session
	// id that call returned.
	EXPECT_EQ(Calls(), (std::vector<std::string>{"Tavrel_call(100, 1, 1)", "Tavrel_setRemoteVideoWindow(41, 0)"}));
	EXPECT_EQ(Label(1), "100");
	EXPECT_EQ(Label(2), Text(30001));
	EXPECT_TRUE(wnd.GetSession(1).IsActive());
	EXPECT_EQ(wnd.GetSession(1).GetSessionId(), 41);
	EXPECT_TRUE(host.toolbarHangUp);

	Raise(TAVREL_INVITE_TRYING, 41);
	EXPECT_EQ(Label(2), Text(30001));
	Raise(TAVREL_INVITE_RINGING, 41);
	EXPECT_EQ(Label(2), Text(30017));
	EXPECT_EQ(host.sounds, std::vector<std::string>{"ringing"});
	// While the far end rings, the only running call timer is ring-back, 14.
	EXPECT_EQ(RunningCallTimers(), std::vector<int>{14});

	// These 3 seconds of ringing do not count: after 65 more seconds, history shows 00:01:05, not
	// 00:01:08.
	AdvanceSeconds(3);
	Raise(TAVREL_INVITE_ANSWERED, 41);
	EXPECT_EQ(Label(2), Text(30004));
	EXPECT_EQ(RunningCallTimers(), std::vector<int>{20}) << "ring-back stops, the call time runs";
	// `TraceOf` keeps only the listed requests from the host trace, in the order they were made.
	EXPECT_EQ(host.TraceOf(kBringingUp), (std::vector<std::string>{"BringToFront", "ShowCallPhonesTab"}));

	AdvanceSeconds(65);
	Raise(TAVREL_INVITE_CLOSED, 41);
	EXPECT_EQ(Label(2), Text(30012));
	EXPECT_EQ(host.sounds.back(), "disconnect");
	EXPECT_TRUE(RunningCallTimers().empty());
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	EXPECT_EQ(wnd.GetSession(1).GetSessionId(), 0);
	EXPECT_TRUE(wnd.GetClearNumberMark());
	ASSERT_EQ(host.history.size(), 1u);
	// The entry text is the start time, four spaces and the connected duration. The URI is the
	// dialled number completed with the proxy address and port from SetUp.
	EXPECT_EQ(host.history[0], (HistoryEntry{Start + "    00:01:05", "sip:100@127.0.0.1:5099", "100", 2}));
}

TEST_F(CallFlowTest, OutgoingFailedShowsStatusTextAndCode)
{
	Dial("404", 42);
	Raise(TAVREL_INVITE_RINGING, 42);
	// Text typed into the box during the call is cleared when the failure arrives.
	wnd.SetComboText(L"typed");
	TavrelEventFields failed;
	failed.type = TAVREL_INVITE_FAILURE;
	failed.sessionId = 42;
	failed.statusCode = 404;
	failed.statusText = "Not Found";
	Raise(failed);

	// The line shows the SDK's status text, a space, then the status code.
	EXPECT_EQ(Label(2), "Not Found 404");
	EXPECT_EQ(wnd.GetSession(1).GetStatusText(), L"Not Found 404");
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	EXPECT_EQ(host.sounds.back(), "disconnect");
	EXPECT_TRUE(RunningCallTimers().empty());
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	ASSERT_EQ(host.history.size(), 1u);
	// The call never connected, so its duration is zero even though it rang first.
	EXPECT_EQ(host.history[0], (HistoryEntry{Start + "    00:00:00", "sip:404@127.0.0.1:5099", "404", 4}));
}

TEST_F(CallFlowTest, CallTheSdkRefusesLeavesTheLineFree)
{
	// SetResult makes every Tavrel_call return -1, and the window treats that result as a refusal.
	TavrelRecording::SetResult("Tavrel_call", -1);
	wnd.SetComboText(L"100");
	Click(W::IDC_BTN_DIAL);
	EXPECT_EQ(Label(2), Text(30000));
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	EXPECT_FALSE(host.toolbarHangUp);
	EXPECT_EQ(U8(wnd.GetComboText()), "100") << "the number stays in the box";
	// The refused number is still kept in the dialled-numbers list.
	EXPECT_EQ(wnd.GetDialledNumbers(), std::vector<std::string>{"100"});
	EXPECT_TRUE(host.history.empty());
}

TEST_F(CallFlowTest, CancelledWhileRingingIsAnOutgoingCallThatNeverConnected)
{
	Dial("100", 43);
	Raise(TAVREL_INVITE_RINGING, 43);
	ASSERT_TRUE(HasTimer(W::TIMER_RING_BACK));
	// Earlier calls and sounds are cleared so the checks below see only what the hang-up causes.
	TavrelRecording::ClearCalls();
	host.sounds.clear();
	// Ten seconds pass, yet the history duration stays 00:00:00 because the call was never
	// answered.
	AdvanceSeconds(10);
	Click(W::IDC_BTN_HANGUP);

	EXPECT_EQ(Calls(), std::vector<std::string>{"Tavrel_hangUp(43)"});
	EXPECT_EQ(host.sounds, std::vector<std::string>{"disconnect"});
	EXPECT_EQ(Label(2), Text(30012));
	EXPECT_TRUE(RunningCallTimers().empty());
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	ASSERT_EQ(host.history.size(), 1u);
	EXPECT_EQ(host.history[0].type, CALL_OUTGOING_NOT_CONNECTED);
	EXPECT_EQ(host.history[0].text, Start + "    00:00:00");
}

TEST_F(CallFlowTest, NumberWithBlanksIsDialledWithoutThem)
{
	// Blanks are removed from the number sent to the SDK and shown on the line, while the box
	// keeps exactly what was typed.
	Dial(" 100 1 ", 44);
	EXPECT_EQ(Calls().front(), "Tavrel_call(1001, 1, 1)");
	EXPECT_EQ(Label(1), "1001");
	EXPECT_EQ(wnd.GetSession(1).m_info.GetToText(), L"1001");
	EXPECT_EQ(U8(wnd.GetComboText()), " 100 1 ");
}

TEST_F(CallFlowTest, DialButtonWithAnEmptyBoxDialsTheLastNumberAndEnterDoesNothing)
{
	Dial("200", 45);
	// The remote close empties the box, so the next dial starts from an empty box.
	Raise(TAVREL_INVITE_CLOSED, 45);
	wnd.SetComboText(L"");
	TavrelRecording::ClearCalls();
	// The Enter path returns false with an empty box, whereas the dial button below redials the
	// last number, 200, on the new session 46.
	EXPECT_FALSE(wnd.DialFromComboBox());
	EXPECT_TRUE(Calls().empty());

	TavrelRecording::PushResult("Tavrel_call", 46);
	Click(W::IDC_BTN_DIAL);
	EXPECT_EQ(Calls().front(), "Tavrel_call(200, 1, 1)");
	EXPECT_EQ(wnd.GetSession(1).GetSessionId(), 46);
}

TEST_F(CallFlowTest, NothingIsDialledUnregisteredOrOnABusyLine)
{
	// Unregistered: the button and both direct dial paths make no SDK call.
	host.registered = false;
	wnd.SetComboText(L"100");
	Click(W::IDC_BTN_DIAL);
	EXPECT_FALSE(wnd.DialNumber(L"100"));
	EXPECT_FALSE(wnd.DialFromComboBox());
	EXPECT_TRUE(Calls().empty());

	host.registered = true;
	Dial("100", 47);
	TavrelRecording::ClearCalls();
	Click(W::IDC_BTN_DIAL);
	EXPECT_FALSE(wnd.DialNumber(L"300"));
	EXPECT_FALSE(wnd.DialFromComboBox());
	EXPECT_TRUE(Calls().empty()) << "the active line is in a call";
}

TEST_F(CallFlowTest, IncomingAnsweredWithTheDialButton)
{
	// The display name is UTF-8 with a non-ASCII letter, and the label must show it unchanged
	// before the address.
	Incoming(77, "bob@127.0.0.1",
	         "B\xc3\xb6"
	         "b");
	EXPECT_EQ(Label(1), "B\xc3\xb6"
	                    "b <bob@127.0.0.1>");
	EXPECT_EQ(Label(2), Text(30015) + "1: ");
	EXPECT_TRUE(wnd.GetSession(1).IsIncoming());
	EXPECT_EQ(wnd.GetSession(1).GetSessionId(), 77);
	EXPECT_EQ(host.sounds, std::vector<std::string>{"ringin"});
	EXPECT_EQ(RunningCallTimers(), std::vector<int>{13});
	EXPECT_EQ(host.TraceOf(kBringingUp), (std::vector<std::string>{"BringToFront", "ShowCallPhonesTab"}));
	EXPECT_TRUE(wnd.GetClearNumberMark());

	// Only the dial button answers: Enter and calls handed over do nothing while the line rings.
	wnd.SetComboText(L"555");
	EXPECT_FALSE(wnd.DialFromComboBox());
	EXPECT_FALSE(wnd.DialNumber(L"555"));
	EXPECT_TRUE(Calls().empty());

	// The snapshot file is written under the build directory for inspection; the test only checks
	// that the save succeeded.
	EXPECT_TRUE(SaveWindowPng(wnd.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "callflow_incoming_ringing")));

	AdvanceSeconds(2);
	Click(W::IDC_BTN_DIAL);
	// Answering sets the video window before the answer call, mirroring the order used for
	// dialling.
	EXPECT_EQ(Calls(), (std::vector<std::string>{"Tavrel_setRemoteVideoWindow(77, 0)", "Tavrel_answerCall(77, 1)"}));
	EXPECT_EQ(Label(2), Text(30004));
	EXPECT_TRUE(wnd.GetSession(1).IsActive());
	EXPECT_FALSE(wnd.GetSession(1).IsIncoming());
	EXPECT_EQ(RunningCallTimers(), std::vector<int>{20});
	EXPECT_TRUE(host.toolbarHangUp);

	// The line timer's handler is run once by hand so the label's time text is updated before the
	// second snapshot.
	wnd.SendMessage(WM_TIMER, W::TIMER_LINE1);
	EXPECT_TRUE(SaveWindowPng(wnd.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "callflow_incoming_answered")));

	AdvanceSeconds(30);
	Raise(TAVREL_INVITE_CLOSED, 77);
	ASSERT_EQ(host.history.size(), 1u);
	// The 2 ringing seconds are not counted, so only the 30 seconds after answering appear. The
	// number is the user part of the caller's address.
	EXPECT_EQ(host.history[0], (HistoryEntry{Start + "    00:00:30", "sip:bob@127.0.0.1:5099", "bob", 1}));
}

TEST_F(CallFlowTest, IncomingRejectedWithTheHangUpButton)
{
	Incoming(78, "bob@127.0.0.1");
	TavrelRecording::ClearCalls();
	Click(W::IDC_BTN_HANGUP);
	// On a ringing incoming line the hang-up button rejects the call rather than hanging it up.
	EXPECT_EQ(Calls(), std::vector<std::string>{"Tavrel_rejectCall(78, 486)"});
	EXPECT_EQ(Label(2), Text(30012));
	EXPECT_TRUE(RunningCallTimers().empty());
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	ASSERT_EQ(host.history.size(), 1u);
	EXPECT_EQ(host.history[0], (HistoryEntry{Start + "    00:00:00", "sip:bob@127.0.0.1:5099", "bob", 3}));
}

TEST_F(CallFlowTest, IncomingCancelledByTheCaller)
{
	// Both a close and a failure from the caller end a ringing call as incoming-not-connected;
	// each pass uses its own session id.
	for (int end : {TAVREL_INVITE_CLOSED, TAVREL_INVITE_FAILURE}) {
		host.history.clear();
		Incoming(80 + end, "carol@127.0.0.1");
		ASSERT_TRUE(HasTimer(W::TIMER_RING_IN));
		Raise(end, 80 + end);
		EXPECT_TRUE(RunningCallTimers().empty()) << TavrelEventName(end);
		EXPECT_TRUE(wnd.GetSession(1).IsFree()) << TavrelEventName(end);
		ASSERT_EQ(host.history.size(), 1u) << TavrelEventName(end);
		EXPECT_EQ(host.history[0].type, CALL_INCOMING_NOT_CONNECTED) << TavrelEventName(end);
		EXPECT_EQ(host.history[0].number, "carol") << TavrelEventName(end);
	}
}

TEST_F(CallFlowTest, IncomingTakesTheFirstFreeLineAndRingsSilentlyElsewhere)
{
	Dial("100", 50);
	Raise(TAVREL_INVITE_ANSWERED, 50);
	wnd.GetSession(2).SetIncoming(true);
	wnd.GetSession(2).SetSessionId(51);
	host.sounds.clear();
	Incoming(52, "dave@127.0.0.1");
	EXPECT_TRUE(wnd.GetSession(3).IsIncoming());
	EXPECT_EQ(wnd.GetSession(3).GetSessionId(), 52);
	EXPECT_EQ(wnd.GetSession(3).GetStatusText(), CStringFromUtf8(Text(30015) + "3: "));
	EXPECT_TRUE(host.sounds.empty()) << "another line is in a call";
	EXPECT_FALSE(HasTimer(W::TIMER_RING_IN));
}

TEST_F(CallFlowTest, DoNotDisturbRejectsAndRecords)
{
	Check(W::IDC_CHK_DND, true);
	Incoming(90, "erin@127.0.0.1", "Erin");
	// Under do-not-disturb the call is rejected at once and never takes a line, yet it still
	// leaves a history entry.
	EXPECT_EQ(Calls(), std::vector<std::string>{"Tavrel_rejectCall(90, 486)"});
	EXPECT_EQ(Label(2), Text(30016));
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	EXPECT_TRUE(RunningCallTimers().empty());
	EXPECT_TRUE(host.sounds.empty());
	EXPECT_TRUE(host.TraceOf(kBringingUp).empty()) << "the main window is not brought up";
	ASSERT_EQ(host.history.size(), 1u);
	EXPECT_EQ(host.history[0], (HistoryEntry{Start + "    00:00:00", "sip:erin@127.0.0.1:5099", "erin", 3}));

	// The line stayed free: the next call takes it again.
	Check(W::IDC_CHK_DND, false);
	Incoming(91, "erin@127.0.0.1");
	EXPECT_TRUE(wnd.GetSession(1).IsIncoming());
}

TEST_F(CallFlowTest, AutoAnswerSwitchesToTheCallsLine)
{
	Incoming(60, "frank@127.0.0.1");
	ASSERT_TRUE(wnd.GetSession(1).IsIncoming());
	Check(W::IDC_CHK_AA, true);
	TavrelRecording::ClearCalls();
	host.sounds.clear();
	Incoming(61, "grace@127.0.0.1", "Grace");

	EXPECT_EQ(wnd.GetActiveLine(), 2);
	EXPECT_TRUE(wnd.GetSession(2).IsActive());
	EXPECT_EQ(Calls(), (std::vector<std::string>{"Tavrel_setRemoteVideoWindow(61, 0)", "Tavrel_answerCall(61, 1)"}));
	EXPECT_EQ(host.sounds, std::vector<std::string>{"aa"});
	EXPECT_EQ(Label(1), "Grace <grace@127.0.0.1>");
	EXPECT_EQ(Label(2), Text(30004));
	EXPECT_TRUE(HasTimer(W::TIMER_LINE1 + 1));

	// With a line in a call the next one only rings, silently.
	TavrelRecording::ClearCalls();
	host.sounds.clear();
	Incoming(62, "heidi@127.0.0.1");
	EXPECT_TRUE(wnd.GetSession(3).IsIncoming());
	EXPECT_TRUE(Calls().empty());
	EXPECT_TRUE(host.sounds.empty());
}

TEST_F(CallFlowTest, SixthCallWithFiveBusyLinesIsRejectedAndLeavesTheOthersAlone)
{
	Incoming(70, "ivan@127.0.0.1");
	ASSERT_TRUE(HasTimer(W::TIMER_RING_IN));
	for (int line = 2; line <= 5; ++line) {
		wnd.GetSession(line).SetActive(true);
		wnd.GetSession(line).SetSessionId(70 + line);
	}
	wnd.SetClearNumberMark(false);
	wnd.SetComboText(L"12");
	TavrelRecording::ClearCalls();
	host.sounds.clear();
	host.trace.clear();

	Incoming(99, "judy@127.0.0.1", "Judy");
	// The sixth call is rejected without a history entry, without host requests and without
	// touching the clear-number mark.
	EXPECT_EQ(Calls(), std::vector<std::string>{"Tavrel_rejectCall(99, 486)"});
	EXPECT_TRUE(host.history.empty());
	EXPECT_TRUE(host.trace.empty());
	EXPECT_FALSE(wnd.GetClearNumberMark());
	for (int line = 1; line <= 5; ++line)
		EXPECT_EQ(U8(wnd.GetSession(line).GetPartyText()).find("Judy"), std::string::npos) << line;

	// What the SDK may still say of that call reaches no line: the first line keeps ringing, the box its number.
	for (int type : {TAVREL_INVITE_RINGING, TAVREL_INVITE_ANSWERED, TAVREL_INVITE_CLOSED, TAVREL_INVITE_FAILURE})
		Raise(type, 99);
	EXPECT_EQ(RunningCallTimers(), std::vector<int>{13});
	EXPECT_TRUE(host.sounds.empty());
	EXPECT_EQ(U8(wnd.GetComboText()), "12");
	EXPECT_TRUE(host.history.empty());
	EXPECT_TRUE(wnd.GetSession(1).IsIncoming());

	Raise(TAVREL_INVITE_CLOSED, 70);
	EXPECT_TRUE(RunningCallTimers().empty()) << "its own caller's end stops the ring";
}

TEST_F(CallFlowTest, EventsOfACallThatIsGoneReachNoLine)
{
	Dial("100", 30);
	Click(W::IDC_BTN_HANGUP);
	ASSERT_EQ(host.history.size(), 1u);
	Incoming(31, "kate@127.0.0.1");
	host.sounds.clear();
	// Posted before the hang-up, handled after: the free line 2 (session id 0) and the ringing line 1 stay.
	for (int type : {TAVREL_INVITE_TRYING, TAVREL_INVITE_RINGING, TAVREL_INVITE_ANSWERED, TAVREL_INVITE_FAILURE,
	                 TAVREL_INVITE_CLOSED, TAVREL_REMOTE_HOLD}) {
		Raise(type, 30);
		Raise(type, 0);
	}
	EXPECT_EQ(host.history.size(), 1u);
	EXPECT_TRUE(host.sounds.empty());
	EXPECT_EQ(RunningCallTimers(), std::vector<int>{13});
	EXPECT_TRUE(wnd.GetSession(1).IsIncoming());
	EXPECT_EQ(Label(2), Text(30015) + "1: ");
}

TEST_F(CallFlowTest, RemoteHoldAndResumeShowOnTheirLine)
{
	Dial("100", 33);
	Raise(TAVREL_INVITE_ANSWERED, 33);
	Raise(TAVREL_REMOTE_HOLD, 33);
	EXPECT_EQ(Label(2), Text(30018));
	Raise(TAVREL_REMOTE_UNHOLD, 33);
	EXPECT_EQ(Label(2), Text(30004));
}

TEST_F(CallFlowTest, HangUpAllEndsEveryBusyLineAndRecordsEach)
{
	// Line 2 in a connected call, line 4 ringing; the labels show line 1.
	wnd.SelectLine(2);
	Dial("200", 12);
	Raise(TAVREL_INVITE_ANSWERED, 12);
	wnd.SelectLine(1);
	Incoming(14, "leo@127.0.0.1");
	Incoming(15, "mia@127.0.0.1");
	Incoming(16, "ned@127.0.0.1");
	ASSERT_TRUE(wnd.GetSession(4).IsIncoming());
	Raise(TAVREL_INVITE_CLOSED, 14);
	Raise(TAVREL_INVITE_CLOSED, 15);
	ASSERT_TRUE(wnd.GetSession(1).IsFree());
	ASSERT_EQ(wnd.GetSession(4).GetSessionId(), 16);
	host.history.clear();
	// Session 12 is also put in the conference, which HangUpAll must empty.
	wnd.GetConference().Add(12);
	const std::string labels = Label(1) + "|" + Label(2) + "|" + Label(3);
	TavrelRecording::ClearCalls();
	AdvanceSeconds(20);

	wnd.HangUpAll();
	EXPECT_EQ(Calls(), (std::vector<std::string>{"Tavrel_hangUp(12)", "Tavrel_rejectCall(16, 486)"}));
	ASSERT_EQ(host.history.size(), 2u);
	EXPECT_EQ(host.history[0].number, "200");
	EXPECT_EQ(host.history[0].type, CALL_OUTGOING);
	// The 20 seconds passed since the answer become the call's duration.
	EXPECT_EQ(host.history[0].text, Start + "    00:00:20");
	EXPECT_EQ(host.history[1].number, "ned");
	EXPECT_EQ(host.history[1].type, CALL_INCOMING_NOT_CONNECTED);
	EXPECT_TRUE(RunningCallTimers().empty());
	for (int line = 1; line <= 5; ++line)
		EXPECT_TRUE(wnd.GetSession(line).IsFree()) << line;
	EXPECT_EQ(Label(1) + "|" + Label(2) + "|" + Label(3), labels) << "no text changes";
	EXPECT_EQ(wnd.GetConference().GetCount(), 0);
}

TEST_F(CallFlowTest, HangUpOnAFreeLineEmptiesTheNumber)
{
	wnd.SetComboText(L"123");
	// On a free line the hang-up button only empties the box and plays the disconnect sound;
	// nothing goes to the SDK or to history.
	Click(W::IDC_BTN_HANGUP);
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	EXPECT_EQ(host.sounds, std::vector<std::string>{"disconnect"});
	EXPECT_TRUE(Calls().empty());
	EXPECT_TRUE(host.history.empty());
}

TEST_F(CallFlowTest, DialledSipUriShowsItsUserPart)
{
	Dial("sip:200@127.0.0.1", 34);
	// A dialled SIP URI shows only its user part on the line.
	EXPECT_EQ(Label(1), "200");
	Raise(TAVREL_INVITE_CLOSED, 34);
	ASSERT_EQ(host.history.size(), 1u);
	EXPECT_EQ(host.history[0].number, "200");
	// The history URI keeps the dialled host and gains the proxy port from SetUp.
	EXPECT_EQ(host.history[0].uri, "sip:200@127.0.0.1:5099");
}

TEST_F(CallFlowTest, LineButtonsSwitchLinesAndKeepTheirTexts)
{
	Dial("100", 35);
	Raise(TAVREL_INVITE_ANSWERED, 35);
	TavrelRecording::ClearCalls();
	Click(W::IDC_CHK_LINE1 + 1);
	EXPECT_EQ(wnd.GetActiveLine(), 2);
	EXPECT_EQ(Calls(), std::vector<std::string>{"Tavrel_hold(35)"});
	// The labels follow the new active line, which is free and shows no party.
	EXPECT_EQ(Label(1), "");
	Click(W::IDC_CHK_LINE1);
	EXPECT_EQ(wnd.GetActiveLine(), 1);
	EXPECT_EQ(Label(1), "100");
	EXPECT_EQ(Calls().back(), "Tavrel_unHold(35)");
	// A click on the active line's own box leaves it checked.
	Click(W::IDC_CHK_LINE1);
	auto *box = dynamic_cast<CSkinButton *>(wnd.GetDlgItem(W::IDC_CHK_LINE1));
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->GetCheck(), BST_CHECKED);
}

} // namespace
