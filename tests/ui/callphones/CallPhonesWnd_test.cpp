// The call-lines window: creation, the label helpers, the number box, the event dispatch and the two
// registration events, the timers and the volume sliders.
#include "CallPhonesFixture.h"

#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"

#include "support/WindowSnapshot.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/SliderCtrlEx.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/TimerHub.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace {

using W = CCallPhonesWnd;

// Casts the control with this id to the skin button type; the result is null when no control has
// the id or the control is of another type.
CSkinButton *ButtonOf(CCallPhonesWnd &wnd, UINT id) { return dynamic_cast<CSkinButton *>(wnd.GetDlgItem(int(id))); }

// Asks the process-wide timer hub whether a timer with this id is set on the pane's handle, so a
// test can see SetTimer and KillTimer take effect without waiting for a tick.
bool HasTimer(CCallPhonesWnd &wnd, UINT_PTR id) { return orvane::win::TimerHub::Instance()->Has(wnd.m_hWnd, id); }

std::string Tooltip(CCallPhonesWnd &wnd, UINT id)
{
	// Reads the tooltip from the Qt widget behind the control; the "<no control>" text turns a
	// missing control into a readable mismatch in the assertion instead of a null dereference.
	QWidget *widget = orvane::win::WidgetOf(wnd.GetDlgItem(int(id)));
	return widget ? widget->toolTip().toStdString() : "<no control>";
}

TEST_F(CallPhonesTest, CreationSetsUpTheControls)
{
	auto *mic = dynamic_cast<CSliderCtrlEx *>(wnd.GetDlgItem(W::IDC_SLDEX_MIC));
	auto *speaker = dynamic_cast<CSliderCtrlEx *>(wnd.GetDlgItem(W::IDC_SLDEX_VOLUME));
	ASSERT_NE(mic, nullptr);
	ASSERT_NE(speaker, nullptr);
	// Both the microphone and the speaker slider must span 0 to 255, the range the volume calls
	// below use.
	for (CSliderCtrlEx *slider : {mic, speaker}) {
		EXPECT_EQ(slider->GetRangeMin(), 0);
		EXPECT_EQ(slider->GetRangeMax(), 255);
	}
	EXPECT_EQ(ButtonOf(wnd, W::IDC_CHK_LINE1)->GetCheck(), BST_CHECKED);
	for (UINT id = W::IDC_CHK_LINE1 + 1; id <= W::IDC_CHK_LINE5; ++id)
		EXPECT_EQ(ButtonOf(wnd, id)->GetCheck(), BST_UNCHECKED) << id;
	// With no call, hold and transfer are disabled while conference stays enabled but unchecked.
	EXPECT_FALSE(wnd.GetDlgItem(W::IDC_CHK_HOLD)->IsWindowEnabled());
	EXPECT_FALSE(wnd.GetDlgItem(W::IDC_CHK_TRANSFER)->IsWindowEnabled());
	EXPECT_TRUE(wnd.GetDlgItem(W::IDC_CHK_CONFERENCE)->IsWindowEnabled());
	EXPECT_FALSE(wnd.IsConferenceChecked());
	// The number list starts with one empty item, the placeholder that the first dialled number
	// replaces.
	EXPECT_EQ(ListItems(), std::vector<std::string>{""});
	EXPECT_EQ(U8(wnd.GetDlgItem(W::IDC_STA_CONFERENCE)->GetWindowTextString()), "");
	EXPECT_FALSE(IsShown(W::IDC_BTN_VM));
	EXPECT_EQ(wnd.GetActiveLine(), 1);

	const struct {
		UINT id;
		const char *tip;
	} tips[] = {{W::IDC_CHK_RECORD, "Record conversation"},
	            {W::IDC_CHK_TRANSFER, "Transfer"},
	            {W::IDC_CHK_HOLD, "Place call on hold"},
	            {W::IDC_CHK_AA, "Auto answer"},
	            {W::IDC_CHK_DND, "Do not disturb"},
	            {W::IDC_CHK_CONFERENCE, "Conference"},
	            {W::IDC_BTN_HANGUP, "Hang up"},
	            {W::IDC_CHK_MUTESPK, "Mute speaker"},
	            {W::IDC_CHK_MUTEMIC, "Mute microphone"}};
	for (const auto &t : tips)
		EXPECT_EQ(Tooltip(wnd, t.id), t.tip) << t.id;
	// The five line buttons have consecutive ids, so line n is IDC_CHK_LINE1 + n - 1, and each is
	// captioned "Line n".
	for (int line = 1; line <= 5; ++line)
		EXPECT_EQ(U8(wnd.GetDlgItem(int(W::IDC_CHK_LINE1) + line - 1)->GetWindowTextString()),
		          "Line " + std::to_string(line));
}

TEST_F(CallPhonesTest, CreationWithoutAnInstanceLeavesTheVolumesAtZero)
{
	// Set before creation, because creation is where the volumes are read; with no SDK handle the
	// getter must not be called at all.
	host.handle = nullptr;
	CCallPhonesWnd other{&host};
	// A second pane on the same frame and host, so the fixture's pane is left untouched; it is
	// destroyed before the test ends.
	ASSERT_TRUE(other.Create(nullptr, L"Other", 0x46000000, CRect(0, 0, 289, 489), &frame, 1015));
	EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_getMicVolume").empty());
	EXPECT_EQ(dynamic_cast<CSliderCtrlEx *>(other.GetDlgItem(W::IDC_SLDEX_MIC))->GetPos(), 0);
	EXPECT_EQ(dynamic_cast<CSliderCtrlEx *>(other.GetDlgItem(W::IDC_SLDEX_VOLUME))->GetPos(), 0);
	other.DestroyWindow();
}

TEST_F(CallPhonesTest, VolumesComeFromTheInstanceAndGoBackToIt)
{
	// The recording back end answers the two getters with these values, which creation copies into
	// the sliders.
	TavrelRecording::SetResult("Tavrel_getMicVolume", 77);
	TavrelRecording::SetResult("Tavrel_getSpeakerVolume", 201);
	CCallPhonesWnd other{&host};
	ASSERT_TRUE(other.Create(nullptr, L"Other", 0x46000000, CRect(0, 0, 289, 489), &frame, 1015));
	auto *mic = dynamic_cast<CSliderCtrlEx *>(other.GetDlgItem(W::IDC_SLDEX_MIC));
	auto *speaker = dynamic_cast<CSliderCtrlEx *>(other.GetDlgItem(W::IDC_SLDEX_VOLUME));
	EXPECT_EQ(mic->GetPos(), 77);
	EXPECT_EQ(speaker->GetPos(), 201);

	TavrelRecording::SetResult("Tavrel_getMicVolume", 12);
	TavrelRecording::SetResult("Tavrel_getSpeakerVolume", 34);
	// RefreshVolumeSliders reads both volumes again, so a later change on the SDK side reaches the
	// sliders.
	other.RefreshVolumeSliders();
	EXPECT_EQ(mic->GetPos(), 12);
	EXPECT_EQ(speaker->GetPos(), 34);

	// Only the setter calls made by the two scroll messages should be compared.
	TavrelRecording::ClearCalls();
	mic->SetPos(99);
	// Two different scroll codes each produce exactly one setter call with the slider's current
	// position, so a write does not wait for tracking to end.
	other.SendMessage(WM_HSCROLL, 8 /* end of tracking */, LPARAM(mic->m_hWnd));
	speaker->SetPos(150);
	other.SendMessage(WM_HSCROLL, 5 /* dragging */, LPARAM(speaker->m_hWnd));
	EXPECT_EQ(TavrelRecording::CallTexts(),
	          (std::vector<std::string>{"Tavrel_setMicVolume(99)", "Tavrel_setSpeakerVolume(150)"}));
	// Every recorded call carries the host's SDK handle.
	for (const auto &call : TavrelRecording::Calls())
		EXPECT_EQ(call.handle, host.handle);
	other.DestroyWindow();
}

TEST_F(CallPhonesTest, LineTextStoresAndShowsAsAsked)
{
	const struct {
		int which;
		bool show;
		bool store;
	} cases[] = {{1, true, true},   {2, true, false}, {3, false, true},
	             {1, false, false}, {4, true, true},  {0, true, true}};
	for (const auto &c : cases) {
		for (int which = 1; which <= 3; ++which)
			wnd.SetLineText(L"old", 3, which, true, true);
		wnd.SetLineText(L"new", 3, c.which, c.show, c.store);
		// The stored texts are listed as party, status, time so that index which - 1 matches label
		// which 1, 2 or 3.
		const std::string stored[] = {U8(wnd.GetSession(3).GetPartyText()), U8(wnd.GetSession(3).GetStatusText()),
		                              U8(wnd.GetSession(3).GetTimeText())};
		for (int which = 1; which <= 3; ++which) {
			const bool chosen = which == c.which;
			// In the cases with which 4 or 0 no label matches, so nothing changes anywhere.
			EXPECT_EQ(Label(which), chosen && c.show ? "new" : "old") << c.which << c.show << c.store;
			EXPECT_EQ(stored[which - 1], chosen && c.store ? "new" : "old") << c.which << c.show << c.store;
		}
	}
	// Showing does not ask whether the line is the active one.
	wnd.SetLineText(L"line 4", 4, CCallPhonesWnd::LABEL_STATUS, true, true);
	EXPECT_EQ(Label(2), "line 4");
	EXPECT_EQ(wnd.GetActiveLine(), 1);
}

TEST_F(CallPhonesTest, AllLinesTextGoesToEveryLine)
{
	// The status text is stored on all five sessions and also shown on the second label.
	wnd.SetAllLinesText(L"Ready", CCallPhonesWnd::LABEL_STATUS);
	for (int line = 1; line <= 5; ++line)
		EXPECT_EQ(U8(wnd.GetSession(line).GetStatusText()), "Ready");
	EXPECT_EQ(Label(2), "Ready");
}

TEST_F(CallPhonesTest, NumberBoxTextAndCaret)
{
	// The Qt combo box behind the number box, reached to check the caret in its line edit.
	auto *combo = qobject_cast<QComboBox *>(orvane::win::WidgetOf(wnd.GetDlgItem(W::IDC_CMB_PHONENUMBER)));
	ASSERT_NE(combo, nullptr);
	ASSERT_NE(combo->lineEdit(), nullptr);
	wnd.SetComboText(L"12345");
	EXPECT_EQ(U8(wnd.GetComboText()), "12345");
	// The caret ends after the last character with nothing selected, so further typing appends.
	EXPECT_EQ(combo->lineEdit()->cursorPosition(), 5);
	EXPECT_FALSE(combo->lineEdit()->hasSelectedText());
	wnd.ClearComboText();
	EXPECT_EQ(U8(wnd.GetComboText()), "");
}

TEST_F(CallPhonesTest, AppendDialAndTheClearNumberMark)
{
	const struct {
		bool mark;
		bool lineInCall;
		const char *number;
		bool markAfter;
	} cases[] = {
	    {false, false, "1005", false},
	    {true, false, "5", false},  // the line is free: a new number
	    {true, true, "1005", true}, // still in a call: appended, the mark waits
	    {false, true, "1005", false},
	};
	for (const auto &c : cases) {
		wnd.GetSession(1).Reset();
		if (c.lineInCall)
			PutInCall(1, 9);
		wnd.SetComboText(L"100");
		wnd.SetClearNumberMark(c.mark);
		wnd.AppendDial(L"5");
		// Worked case: "100" plus "5" with the mark on a free line gives "5"; with the line in a
		// call it gives "1005" and the mark survives for later.
		EXPECT_EQ(U8(wnd.GetComboText()), c.number) << c.mark << c.lineInCall;
		// The session's dial text follows the box text in every case.
		EXPECT_EQ(U8(wnd.GetSession(1).GetDialText()), c.number) << c.mark << c.lineInCall;
		EXPECT_EQ(wnd.GetClearNumberMark(), c.markAfter) << c.mark << c.lineInCall;
	}
	// An empty text only uses the mark up.
	wnd.GetSession(1).Reset();
	wnd.SetComboText(L"42");
	wnd.SetClearNumberMark(true);
	// With the mark set, an empty append clears the box to "" and uses up the mark.
	wnd.AppendDial(L"");
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	wnd.SetComboText(L"42");
	// The mark was used up by the previous append, so this empty append leaves "42" as it was.
	wnd.AppendDial(L"");
	EXPECT_EQ(U8(wnd.GetComboText()), "42");
}

TEST_F(CallPhonesTest, ClearNumber)
{
	// On an empty box a non-full clear leaves it empty; on "123" it drops the last character,
	// giving "12" in both the box and the dial text.
	wnd.ClearNumber(false);
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	wnd.SetComboText(L"123");
	wnd.ClearNumber(false);
	EXPECT_EQ(U8(wnd.GetComboText()), "12");
	EXPECT_EQ(U8(wnd.GetSession(1).GetDialText()), "12");

	// Not registered: only the status texts go.
	for (int which = 1; which <= 3; ++which)
		wnd.SetAllLinesText(L"x", which);
	// A full clear while unregistered empties the box and the dial text and blanks only the status
	// texts of the five lines; party and time keep "x".
	wnd.ClearNumber(true);
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	EXPECT_EQ(U8(wnd.GetSession(1).GetDialText()), "");
	for (int line = 1; line <= 5; ++line) {
		EXPECT_EQ(U8(wnd.GetSession(line).GetPartyText()), "x");
		EXPECT_EQ(U8(wnd.GetSession(line).GetStatusText()), "");
		EXPECT_EQ(U8(wnd.GetSession(line).GetTimeText()), "x");
	}
	EXPECT_EQ(Label(1), "x");
	EXPECT_EQ(Label(2), "");

	// Registered: every line back to its idle texts, busy lines included.
	host.registered = true;
	PutInCall(2, 7);
	for (int which = 1; which <= 3; ++which)
		wnd.SetAllLinesText(L"x", which);
	wnd.SetComboText(L"99");
	wnd.ClearNumber(true);
	for (int line = 1; line <= 5; ++line) {
		EXPECT_EQ(U8(wnd.GetSession(line).GetPartyText()), "");
		EXPECT_EQ(U8(wnd.GetSession(line).GetStatusText()), "Ready");
		EXPECT_EQ(U8(wnd.GetSession(line).GetTimeText()), "Registered");
	}
	EXPECT_EQ(Label(1), "");
	EXPECT_EQ(Label(2), "Ready");
	EXPECT_EQ(Label(3), "Registered");
}

TEST_F(CallPhonesTest, DialledNumbersReplaceThePlaceholderAndKeepDuplicates)
{
	// An empty number is ignored: the placeholder stays and the dialled list stays empty.
	wnd.AddDialledNumber(L"");
	EXPECT_EQ(ListItems(), std::vector<std::string>{""});
	EXPECT_TRUE(wnd.GetDialledNumbers().empty());
	wnd.SetComboText(L"typed");
	// The first real number replaces the placeholder, a repeat is added again, and the box text is
	// left as typed.
	wnd.AddDialledNumber(L"200");
	EXPECT_EQ(ListItems(), std::vector<std::string>{"200"});
	wnd.AddDialledNumber(L"200");
	EXPECT_EQ(ListItems(), (std::vector<std::string>{"200", "200"}));
	EXPECT_EQ(wnd.GetDialledNumbers(), (std::vector<std::string>{"200", "200"}));
	EXPECT_EQ(U8(wnd.GetComboText()), "typed");
}

TEST_F(CallPhonesTest, FindingLines)
{
	EXPECT_EQ(wnd.FindFreeLine(), 1);
	wnd.GetSession(1).SetIncoming(true);
	wnd.GetSession(1).SetSessionId(31);
	PutInCall(2, 32);
	EXPECT_EQ(wnd.FindFreeLine(), 3);
	for (int line = 3; line <= 5; ++line)
		PutInCall(line, 30 + line);
	EXPECT_EQ(wnd.FindFreeLine(), -1);

	const struct {
		int session;
		int line;
	} cases[] = {{31, 1}, {32, 2}, {35, 5}, {36, -1}};
	// FindLineBySession matches on the event's session id; 36 belongs to no line, so the result is
	// -1.
	for (const auto &c : cases) {
		TavrelEventFields fields;
		fields.sessionId = c.session;
		// The event is built from the fields and released with Tavrel_delCallbackParameters after
		// each lookup.
		SdkEvent *event = SdkEvent::Create(fields);
		EXPECT_EQ(wnd.FindLineBySession(*event), c.line) << c.session;
		Tavrel_delCallbackParameters(event);
	}
}

// What the window shows and holds, to tell whether an event changed anything.
struct Picture {
	std::vector<std::string> labels;
	std::vector<std::string> texts;
	std::vector<std::string> trace;
	std::vector<std::string> calls;
	bool voicemail;
	bool operator==(const Picture &) const = default;
};

TEST_F(CallPhonesTest, DispatchOverEveryType)
{
	auto picture = [this] {
		Picture p;
		for (int which = 1; which <= 3; ++which)
			p.labels.push_back(Label(which));
		for (int line = 1; line <= 5; ++line) {
			const Session &s = wnd.GetSession(line);
			p.texts.push_back(U8(s.GetPartyText() + L"|" + s.GetStatusText() + L"|" + s.GetTimeText()));
		}
		p.trace = host.trace;
		p.calls = Calls();
		p.voicemail = IsShown(W::IDC_BTN_VM);
		return p;
	};
	for (int which = 1; which <= 3; ++which)
		wnd.SetAllLinesText(L"before", which);
	// Every type from 1 to 40 gets the same fields; only 1, 2, 3, 15 and 24 may change what
	// Picture records.
	for (int type = 1; type <= 40; ++type) {
		// Each type starts unregistered with an empty trace and no recorded calls, so type 1's
		// registration does not alter how later types are handled.
		host.registered = false;
		host.trace.clear();
		TavrelRecording::ClearCalls();
		const Picture before = picture();
		TavrelEventFields fields;
		fields.type = type;
		fields.sessionId = 0;
		// Status code and text feed the failure label checked under type 2; the waiting-message
		// count feeds type 24.
		fields.statusCode = 503;
		fields.statusText = "Service Unavailable";
		fields.waitingMessageCount = 3;
		Raise(fields);
		const Picture after = picture();
		switch (type) {
		case 1:
			EXPECT_TRUE(host.registered);
			EXPECT_EQ(Label(2), "Ready");
			break;
		case 2:
			EXPECT_EQ(host.trace.back(), "OnSignOutAfterRegistrationFailure");
			EXPECT_EQ(Label(2), "Registration failed: 503 - Service Unavailable");
			break;
		case 3:
			// An incoming call takes the first free line; the call flow's tests follow it further.
			EXPECT_TRUE(wnd.GetSession(1).IsIncoming());
			// An incoming call brings the main window forward and switches to the call tab, in
			// that order.
			EXPECT_EQ(after.trace, (std::vector<std::string>{"BringToFront", "ShowCallPhonesTab"}));
			wnd.GetSession(1).Reset();
			wnd.KillTimer(W::TIMER_RING_IN);
			break;
		case 15:
			// A transfer request for a call no line holds is turned down, and nothing else changes.
			EXPECT_EQ(after.calls, std::vector<std::string>{"Tavrel_rejectRefer(0)"});
			EXPECT_EQ(after.labels, before.labels);
			EXPECT_EQ(after.texts, before.texts);
			EXPECT_EQ(after.trace, before.trace);
			break;
		case 24:
			EXPECT_TRUE(after.voicemail);
			break;
		default:
			EXPECT_EQ(after, before) << "type " << type;
		}
		// Labels and the voicemail button go back to the common starting state before the next
		// type.
		for (int which = 1; which <= 3; ++which)
			wnd.SetAllLinesText(L"before", which);
		wnd.GetDlgItem(W::IDC_BTN_VM)->ShowWindow(SW_HIDE);
	}
	// A null event must be accepted without effect; the test only needs it not to crash.
	wnd.OnSdkEvent(nullptr);
}

TEST_F(CallPhonesTest, RegistrationSucceededOncePerSignIn)
{
	theUser().UserName = "alice";
	for (int which = 1; which <= 3; ++which)
		wnd.SetAllLinesText(L"signing in", which);
	wnd.SetLineText(L"x", 4, CCallPhonesWnd::LABEL_PARTY, false, true);
	Raise(1);
	// Order matters: the registered flag is set first, then the status text with the user name,
	// then contacts and history reload.
	EXPECT_EQ(host.trace,
	          (std::vector<std::string>{"SetRegistered(1)", "SetStatusText(alice)", "ReloadContactsAndHistory"}));
	EXPECT_TRUE(HasTimer(wnd, W::TIMER_PRESENCE));
	for (int line = 1; line <= 5; ++line) {
		EXPECT_EQ(U8(wnd.GetSession(line).GetPartyText()), "");
		EXPECT_EQ(U8(wnd.GetSession(line).GetStatusText()), "Ready");
		EXPECT_EQ(U8(wnd.GetSession(line).GetTimeText()), "Registered");
	}
	EXPECT_EQ(Label(1), "");
	EXPECT_EQ(Label(2), "Ready");
	EXPECT_EQ(Label(3), "Registered");
	EXPECT_TRUE(Calls().empty());

	// A repeated success changes nothing and loads nothing.
	host.trace.clear();
	// With host.registered still true, a second success is a no-op: no trace, the label keeps
	// "Calling...", and the killed presence timer is not restarted.
	wnd.SetLineText(L"Calling...", 1, CCallPhonesWnd::LABEL_STATUS, true, true);
	wnd.KillTimer(W::TIMER_PRESENCE);
	Raise(1);
	EXPECT_TRUE(host.trace.empty());
	EXPECT_EQ(Label(2), "Calling...");
	EXPECT_FALSE(HasTimer(wnd, W::TIMER_PRESENCE));

	// Once the mark is cleared (sign-out or a failure) the next success loads again.
	host.registered = false;
	// Clearing host.registered stands in for the mark being cleared, so this success goes through
	// the whole sequence again.
	Raise(1);
	EXPECT_EQ(host.trace,
	          (std::vector<std::string>{"SetRegistered(1)", "SetStatusText(alice)", "ReloadContactsAndHistory"}));
	EXPECT_TRUE(HasTimer(wnd, W::TIMER_PRESENCE));
}

TEST_F(CallPhonesTest, PresenceTimerFiresOnce)
{
	Raise(1);
	ASSERT_TRUE(HasTimer(wnd, W::TIMER_PRESENCE));
	host.trace.clear();
	// One tick turns presence popups on and kills the timer, so it fires only once.
	wnd.SendMessage(WM_TIMER, W::TIMER_PRESENCE);
	EXPECT_EQ(host.trace, std::vector<std::string>{"SetPresencePopupsOn(1)"});
	EXPECT_FALSE(HasTimer(wnd, W::TIMER_PRESENCE));
}

TEST_F(CallPhonesTest, RegistrationFailedShowsTheCodeAndSignsOut)
{
	theUser().UserName = "alice";
	host.registered = true;
	for (int which = 1; which <= 3; ++which)
		wnd.SetAllLinesText(L"old", which);
	TavrelEventFields fields;
	fields.type = 2;
	fields.statusCode = 403;
	fields.statusText = "Forbidden";
	Raise(fields);
	// Registered is cleared and the failure status set before the sign-out call;
	// statusLabelAtSignOut proves the label already read the failure text when sign-out ran.
	EXPECT_EQ(host.trace, (std::vector<std::string>{"SetRegistered(0)", "SetStatusText(alice: Registration failed)",
	                                                "OnSignOutAfterRegistrationFailure"}));
	EXPECT_FALSE(host.registered);
	// Built as "Registration failed: <code> - <text>"; the party is cleared and the time text
	// keeps "old".
	const std::string text = "Registration failed: 403 - Forbidden";
	EXPECT_EQ(statusLabelAtSignOut, text);
	for (int line = 1; line <= 5; ++line) {
		EXPECT_EQ(U8(wnd.GetSession(line).GetPartyText()), "");
		EXPECT_EQ(U8(wnd.GetSession(line).GetStatusText()), text);
		EXPECT_EQ(U8(wnd.GetSession(line).GetTimeText()), "old");
	}
	EXPECT_EQ(Label(1), "");
	EXPECT_EQ(Label(2), text);

	// A status text in the ANSI code page.
	fields.statusCode = 480;
	fields.statusText = "Temporarily Unavailable \xC3\xA9";
	Raise(fields);
	// The same high bytes appear in the expected label as in the event's status text.
	EXPECT_EQ(Label(2), "Registration failed: 480 - Temporarily Unavailable \xC3\xA9");
}

TEST_F(CallPhonesTest, CallTimeTimersAdvanceTheirOwnLine)
{
	for (int line = 1; line <= 5; ++line) {
		wnd.StartCallTimer(line);
		EXPECT_TRUE(HasTimer(wnd, W::TIMER_LINE1 + UINT_PTR(line - 1)));
	}
	wnd.SetLineText(L"active", 1, CCallPhonesWnd::LABEL_TIME, true, true);
	for (int tick = 0; tick < 3; ++tick)
		wnd.SendMessage(WM_TIMER, W::TIMER_LINE1 + 2); // line 3
	EXPECT_EQ(U8(wnd.GetSession(3).GetTimeText()), "Call time 00:00:03");
	EXPECT_EQ(Label(3), "active"); // line 3 is not the active line
	wnd.SendMessage(WM_TIMER, W::TIMER_LINE1);
	EXPECT_EQ(Label(3), "Call time 00:00:01");
	EXPECT_EQ(U8(wnd.GetSession(1).GetTimeText()), "Call time 00:00:01");
	for (int line = 1; line <= 5; ++line) {
		wnd.KillCallTimer(line);
		EXPECT_FALSE(HasTimer(wnd, W::TIMER_LINE1 + UINT_PTR(line - 1)));
	}
}

TEST_F(CallPhonesTest, RingTimersPlayTheirSounds)
{
	wnd.SendMessage(WM_TIMER, W::TIMER_RING_IN);
	wnd.SendMessage(WM_TIMER, W::TIMER_RING_BACK);
	// The ring-in timer plays "ringin" and the ring-back timer "ringing", one sound per tick.
	EXPECT_EQ(host.sounds, (std::vector<std::string>{"ringin", "ringing"}));
}

TEST_F(CallPhonesTest, NoMainWindowMeansNoSoundAndNoRegistration)
{
	// Without a host, registration events and key presses record no trace, no sound and no SDK
	// call; the host is put back afterwards.
	wnd.SetHost(nullptr);
	Raise(1);
	Raise(2);
	wnd.PlayKey('5');
	EXPECT_TRUE(host.trace.empty());
	EXPECT_TRUE(host.sounds.empty());
	EXPECT_TRUE(Calls().empty());
	wnd.SetHost(&host);
}

TEST_F(CallPhonesTest, Snapshots)
{
	// Pictures are written under the build directory; the first shows the pane before
	// registration.
	const std::string idle = SnapshotPath(ORVANE_BINARY_DIR, "callphones_idle");
	ASSERT_TRUE(SaveWindowPng(wnd.m_hWnd, idle));

	Raise(1);
	// Index 0 is left empty so the array index equals the line number.
	const char *parties[] = {"", "Bob <sip:201@127.0.0.1>", "202", "Carol <sip:203@127.0.0.1>", "204", "205"};
	const char *states[] = {"", "Connected", "On hold", "Ringing...", "Call failed", "Incoming call on line 5: "};
	for (int line = 1; line <= 5; ++line) {
		wnd.SetLineText(CStringFromUtf8(parties[line]), line, CCallPhonesWnd::LABEL_PARTY, false, true);
		wnd.SetLineText(CStringFromUtf8(states[line]), line, CCallPhonesWnd::LABEL_STATUS, false, true);
		wnd.SetLineText(L"Call time 00:0" + CString(wchar_t(L'0' + line)) + L":1" + CString(wchar_t(L'0' + line)), line,
		                CCallPhonesWnd::LABEL_TIME, false, true);
	}
	wnd.SetComboText(L"201");
	TavrelEventFields mwi;
	mwi.type = 24;
	mwi.waitingMessageCount = 2;
	// Two waiting messages show the voicemail button in every picture.
	Raise(mwi);
	// The labels show one line at a time: one picture per line.
	for (int line = 1; line <= 5; ++line) {
		const Session &s = wnd.GetSession(line);
		// show true and store false copies each line's stored texts to the labels without
		// rewriting the session.
		wnd.SetLineText(s.GetPartyText(), line, CCallPhonesWnd::LABEL_PARTY, true, false);
		wnd.SetLineText(s.GetStatusText(), line, CCallPhonesWnd::LABEL_STATUS, true, false);
		wnd.SetLineText(s.GetTimeText(), line, CCallPhonesWnd::LABEL_TIME, true, false);
		EXPECT_EQ(Label(1), parties[line]);
		ASSERT_TRUE(
		    SaveWindowPng(wnd.m_hWnd, SnapshotPath(ORVANE_BINARY_DIR, "callphones_line" + std::to_string(line))));
	}
}

} // namespace
