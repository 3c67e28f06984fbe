// The check boxes and sliders that act on calls in progress: hold, transfer out, conference, line switching,
// recording, mute and the volumes, driven through the window's boxes with the recording SDK back end.
#include "CallFlowFixture.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"

#include "uikit/ControlMessages.h"
#include "uikit/SkinButton.h"
#include "uikit/SliderCtrlEx.h"

namespace {

using W = CCallPhonesWnd;
using Texts = std::vector<std::string>;

class ControlsTest : public CallFlowTest {
protected:
	// A connected call on line, without the events of its connection.
	void PutInCall(int line, int session, bool held = false)
	{
		// The record's fields are set without going through the SDK, so no call is recorded and no
		// connection event is raised. The held flag lets a test start with a line already on hold.
		Session &record = wnd.GetSession(line);
		record.SetActive(true);
		record.SetSessionId(session);
		record.SetHeld(held);
		// The boxes as a connected call leaves them.
		wnd.EnableHold(true);
		wnd.EnableTransfer(true);
	}
	bool Checked(UINT id) const
	{
		// The dynamic_cast gives null for a control that is not a CSkinButton, and then the box
		// reads as unchecked.
		auto *box = dynamic_cast<CSkinButton *>(wnd.GetDlgItem(int(id)));
		return box && box->GetCheck() == BST_CHECKED;
	}
	bool Enabled(UINT id) const
	{
		CWnd *control = wnd.GetDlgItem(int(id));
		return control && control->IsWindowEnabled();
	}
	std::string Caption(UINT id) const
	{
		CWnd *control = wnd.GetDlgItem(int(id));
		return control ? U8(control->GetWindowTextString()) : "<none>";
	}
	// Checks the conference box without its handler, as if the conference had been created.
	void ConferenceOn(std::initializer_list<int> sessions)
	{
		Check(W::IDC_CHK_CONFERENCE, true);
		// Adding the sessions to the window's conference list makes GetCount and the hold handling
		// see them, with no createConference or joinToConference call recorded.
		for (int session : sessions)
			wnd.GetConference().Add(session);
	}
	CSliderCtrlEx *Slider(UINT id) const { return dynamic_cast<CSliderCtrlEx *>(wnd.GetDlgItem(int(id))); }
	void Scroll(UINT id, int position)
	{
		CSliderCtrlEx *slider = Slider(id);
		// In a void helper a failing ASSERT returns from the helper only, so the test goes on
		// without the message being sent.
		ASSERT_NE(slider, nullptr);
		// SetPos moves the thumb without notifying the window. The WM_HSCROLL that follows, with
		// TB_THUMBPOSITION and the slider's own handle as lParam, is what makes the window act on
		// the new position.
		slider->SetPos(position);
		wnd.SendMessage(WM_HSCROLL, TB_THUMBPOSITION, LPARAM(slider->m_hWnd));
	}
};

TEST_F(ControlsTest, HoldAndTakeOffHoldOnTheActiveLine)
{
	PutInCall(1, 41);
	Click(W::IDC_CHK_HOLD);
	EXPECT_TRUE(Checked(W::IDC_CHK_HOLD)) << "the handler sees the state after the click";
	EXPECT_EQ(Calls(), Texts{"Tavrel_hold(41)"});
	EXPECT_TRUE(wnd.GetSession(1).IsHeld());
	EXPECT_EQ(Label(2), Text(30009));
	EXPECT_EQ(U8(wnd.GetSession(1).GetStatusText()), Text(30009));

	// The calls are cleared so the second expectation sees only what the second click records.
	TavrelRecording::ClearCalls();
	Click(W::IDC_CHK_HOLD);
	EXPECT_EQ(Calls(), Texts{"Tavrel_unHold(41)"});
	EXPECT_FALSE(wnd.GetSession(1).IsHeld());
	EXPECT_EQ(Label(2), Text(30004));
}

TEST_F(ControlsTest, HoldDoesNothingWithoutACallOrARegistration)
{
	struct Case {
		const char *name;
		bool registered;
		bool inCall;
	} cases[] = {{"free line", true, false}, {"not registered", false, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		host.registered = c.registered;
		wnd.GetSession(1).Reset();
		if (c.inCall)
			PutInCall(1, 41);
		TavrelRecording::ClearCalls();
		wnd.HoldActive();
		wnd.GetSession(1).SetHeld(true);
		wnd.UnholdActive();
		EXPECT_TRUE(Calls().empty());
	}
}

TEST_F(ControlsTest, HoldInConferenceModeActsOnEveryLineInCall)
{
	PutInCall(1, 41);
	PutInCall(3, 43, true);
	ConferenceOn({41, 43});
	wnd.HoldActive();
	EXPECT_EQ(Calls(), Texts{"Tavrel_hold(41)"}) << "line 3 is held already";
	EXPECT_EQ(U8(wnd.GetSession(1).GetStatusText()), Text(30011));
	EXPECT_EQ(wnd.GetSession(3).GetStatusText(), L"") << "line 3 gets no text";

	TavrelRecording::ClearCalls();
	wnd.UnholdActive();
	EXPECT_EQ(Calls(), (Texts{"Tavrel_unHold(41)", "Tavrel_unHold(43)"}));
	EXPECT_FALSE(wnd.GetSession(1).IsHeld());
	EXPECT_FALSE(wnd.GetSession(3).IsHeld());
	EXPECT_EQ(Label(2), Text(30024) + " 1, 3");
}

TEST_F(ControlsTest, TransferBoxSequence)
{
	PutInCall(1, 41);
	wnd.SetComboText(L"typed");
	// The first click holds 41 for the transfer and empties the number box so a target can be
	// typed.
	Click(W::IDC_CHK_TRANSFER);
	EXPECT_EQ(Calls(), Texts{"Tavrel_hold(41)"});
	EXPECT_FALSE(wnd.GetSession(1).IsHeld()) << "a transfer's hold leaves the flag";
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	EXPECT_EQ(Label(2), Text(30005));

	// Unchecked with an empty box: the transfer is abandoned.
	TavrelRecording::ClearCalls();
	Click(W::IDC_CHK_TRANSFER);
	EXPECT_EQ(Calls(), Texts{"Tavrel_unHold(41)"});

	// With a target, typed with blanks as a number may be.
	Click(W::IDC_CHK_TRANSFER);
	TavrelRecording::ClearCalls();
	// The blanks are removed throughout, not only at the ends: " 2 00 " reaches the refer call as
	// "200".
	wnd.SetComboText(L" 2 00 ");
	Click(W::IDC_CHK_TRANSFER);
	EXPECT_EQ(Calls(), Texts{"Tavrel_refer(41, 200)"});
	EXPECT_EQ(Label(2), Text(30005)) << "the outcome comes as events";

	// The SDK refuses the transfer.
	Click(W::IDC_CHK_TRANSFER);
	wnd.SetComboText(L"sip:300@127.0.0.1");
	TavrelRecording::ClearCalls();
	// A refer result of -1 makes the window take the call off hold, show Text(30006) and uncheck
	// the box.
	TavrelRecording::PushResult("Tavrel_refer", -1);
	Click(W::IDC_CHK_TRANSFER);
	EXPECT_EQ(Calls(), (Texts{"Tavrel_refer(41, sip:300@127.0.0.1)", "Tavrel_unHold(41)"}));
	EXPECT_EQ(Label(2), Text(30006));
	EXPECT_FALSE(Checked(W::IDC_CHK_TRANSFER));
}

TEST_F(ControlsTest, TransferTargetThatCouldAddParametersOrHeadersIsRefused)
{
	struct Case {
		const wchar_t *typed;
		const char *shown;
	} cases[] = {
	    {L"200;transport=tcp", ": ';'"}, {L"sip:200@127.0.0.1?Subject=x", ": '?'"}, {L"<sip:200@127.0.0.1>", ": '<'"},
	    {L"\"Bob\"sip:200@h", ": '\"'"}, {L"200,sip:300@127.0.0.1", ": ','"},
	};
	PutInCall(1, 41);
	for (const Case &c : cases) {
		SCOPED_TRACE(U8(c.typed));
		// The box is set unchecked so the first click begins a transfer and the second one sends
		// it.
		Check(W::IDC_CHK_TRANSFER, false);
		Click(W::IDC_CHK_TRANSFER);
		wnd.SetComboText(c.typed);
		TavrelRecording::ClearCalls();
		Click(W::IDC_CHK_TRANSFER);
		EXPECT_EQ(Calls(), Texts{"Tavrel_unHold(41)"}) << "no REFER is sent";
		EXPECT_EQ(Label(2), Text(30006) + c.shown);
		EXPECT_FALSE(Checked(W::IDC_CHK_TRANSFER));
	}
	// Address characters that add nothing to the URI pass.
	EXPECT_EQ(W::RefusedTargetChar("sip:+1-200.x_y@127.0.0.1:5099"), 0);
}

TEST_F(ControlsTest, TransferNeedsARegistrationAndACallOnTheActiveLine)
{
	PutInCall(2, 42);
	Click(W::IDC_CHK_TRANSFER);
	host.registered = false;
	PutInCall(1, 41);
	// The box is unchecked again so the next click would start a transfer if registration were not
	// missing. The empty check covers both clicks.
	Check(W::IDC_CHK_TRANSFER, false);
	Click(W::IDC_CHK_TRANSFER);
	EXPECT_TRUE(Calls().empty());
}

TEST_F(ControlsTest, ConferenceOnWithoutCallsAndOffAgain)
{
	// With 2 the conference is made at 640 by 480. The value 1 restored at the end gives the 352
	// by 288 that the other tests here expect.
	theOptions().VideoResolution = 2;
	Click(W::IDC_CHK_CONFERENCE);
	EXPECT_EQ(Calls(), (Texts{"Tavrel_setVideoResolution(640, 480)", "Tavrel_createConference(0, 640, 480, 0)"}));
	EXPECT_EQ(Label(2), Text(30007));
	EXPECT_EQ(Caption(W::IDC_STA_CONFERENCE), Text(30008));

	TavrelRecording::ClearCalls();
	Click(W::IDC_CHK_CONFERENCE);
	EXPECT_EQ(Calls(), Texts{"Tavrel_destroyConference()"});
	EXPECT_EQ(Caption(W::IDC_STA_CONFERENCE), "");
	EXPECT_EQ(Label(2), Text(30002));
	theOptions().VideoResolution = 1;
}

TEST_F(ControlsTest, ConferenceJoinsTheCallsAndOffHoldsThem)
{
	PutInCall(1, 41, true);
	PutInCall(3, 43);
	Click(W::IDC_CHK_CONFERENCE);
	EXPECT_EQ(Calls(), (Texts{"Tavrel_setVideoResolution(352, 288)", "Tavrel_createConference(0, 352, 288, 0)",
	                          "Tavrel_joinToConference(41)", "Tavrel_joinToConference(43)"}));
	EXPECT_FALSE(wnd.GetSession(1).IsHeld()) << "joining takes a call off hold";
	EXPECT_FALSE(Checked(W::IDC_CHK_HOLD));
	EXPECT_EQ(wnd.GetConference().GetCount(), 2);
	EXPECT_EQ(Label(2), Text(30024) + " 1, 3");

	TavrelRecording::ClearCalls();
	Click(W::IDC_CHK_CONFERENCE);
	// Turning the conference off holds each joined call before the conference is destroyed, which
	// leaves both lines held and the hold box checked.
	EXPECT_EQ(Calls(), (Texts{"Tavrel_hold(41)", "Tavrel_hold(43)", "Tavrel_destroyConference()"}));
	EXPECT_TRUE(wnd.GetSession(1).IsHeld() && wnd.GetSession(3).IsHeld());
	EXPECT_TRUE(Checked(W::IDC_CHK_HOLD));
	EXPECT_EQ(wnd.GetConference().GetCount(), 0);
	// The loop covers every line up to LineCount, the free ones included.
	for (int line = 1; line <= W::LineCount; ++line)
		EXPECT_EQ(U8(wnd.GetSession(line).GetStatusText()), Text(30002)) << line;
}

TEST_F(ControlsTest, InConferenceModeACallsEndKeepsTheHoldBoxAndTheTransferBoxShowsTheActiveLine)
{
	struct Case {
		const char *name;
		int endingSession;  // line 1 (active) is 41, line 2 is 42
		bool transferAfter; // checked and enabled
	} cases[] = {
	    {"the active line's call ends", 41, false},
	    {"another line's call ends", 42, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		wnd.SelectLine(1);
		PutInCall(1, 41);
		PutInCall(2, 42);
		Click(W::IDC_CHK_CONFERENCE);
		ASSERT_EQ(wnd.GetConference().GetCount(), 2);
		// The hold box's check is left as it is: here checked, though no line is held.
		Check(W::IDC_CHK_HOLD, true);
		// The transfer box is set opposite to the expected result, so the check proves the close
		// event changed it.
		Check(W::IDC_CHK_TRANSFER, !c.transferAfter);
		// The toolbar flag is set beforehand so the expectation shows that the closing call did
		// not clear it.
		host.toolbarHangUp = true;
		Raise(TAVREL_INVITE_CLOSED, c.endingSession);
		EXPECT_EQ(wnd.GetConference().GetCount(), 1);
		EXPECT_TRUE(Enabled(W::IDC_CHK_HOLD));
		EXPECT_TRUE(Checked(W::IDC_CHK_HOLD));
		EXPECT_EQ(Checked(W::IDC_CHK_TRANSFER), c.transferAfter);
		EXPECT_EQ(Enabled(W::IDC_CHK_TRANSFER), c.transferAfter);
		EXPECT_TRUE(host.toolbarHangUp) << "a call of the conference goes on";
		// The conference off, the lines free for the next case.
		Click(W::IDC_CHK_CONFERENCE);
		ASSERT_FALSE(Checked(W::IDC_CHK_CONFERENCE));
		for (int line : {1, 2})
			wnd.GetSession(line).Reset();
	}
}

TEST_F(ControlsTest, ConferenceBoxIsUncheckedWhenItCannotStart)
{
	struct Case {
		const char *name;
		bool registered;
		int createResult;
		Texts calls;
	} cases[] = {
	    {"not registered", false, 0, {}},
	    {"the SDK refuses",
	     true,
	     -1,
	     {"Tavrel_setVideoResolution(352, 288)", "Tavrel_createConference(0, 352, 288, 0)"}},
	};
	PutInCall(1, 41);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		host.registered = c.registered;
		// In the first case the create result never matters, because without registration no SDK
		// call is made at all.
		TavrelRecording::SetResult("Tavrel_createConference", c.createResult);
		TavrelRecording::ClearCalls();
		Click(W::IDC_CHK_CONFERENCE);
		EXPECT_EQ(Calls(), c.calls);
		EXPECT_FALSE(Checked(W::IDC_CHK_CONFERENCE));
		// Both ways the box ends unchecked and the conference caption stays empty.
		EXPECT_EQ(Caption(W::IDC_STA_CONFERENCE), "");
	}
}

TEST_F(ControlsTest, SignOutClearsTheConference)
{
	PutInCall(1, 41);
	Click(W::IDC_CHK_CONFERENCE);
	ASSERT_EQ(wnd.GetConference().GetCount(), 1);
	// ClearConference unchecks the box, empties the list and clears the caption, all without a
	// click.
	wnd.ClearConference();
	EXPECT_FALSE(Checked(W::IDC_CHK_CONFERENCE));
	EXPECT_EQ(wnd.GetConference().GetCount(), 0);
	EXPECT_EQ(Caption(W::IDC_STA_CONFERENCE), "");
}

TEST_F(ControlsTest, SelectLineHoldsTheOldCallAndResumesTheNewOne)
{
	PutInCall(1, 41);
	PutInCall(2, 42, true);
	wnd.SelectLine(2);
	EXPECT_EQ(Calls(), (Texts{"Tavrel_hold(41)", "Tavrel_unHold(42)"}));
	EXPECT_TRUE(wnd.GetSession(1).IsHeld());
	EXPECT_FALSE(wnd.GetSession(2).IsHeld());
	EXPECT_TRUE(Checked(W::IDC_CHK_LINE1 + 1));
	EXPECT_FALSE(Checked(W::IDC_CHK_LINE1));
	EXPECT_TRUE(Enabled(W::IDC_CHK_HOLD) && !Checked(W::IDC_CHK_HOLD));

	// With the conference box checked only the check mark and the active line move.
	TavrelRecording::ClearCalls();
	// With the conference box checked, switching lines makes no hold or unhold call and leaves the
	// number box's text alone.
	Check(W::IDC_CHK_CONFERENCE, true);
	wnd.SetComboText(L"kept");
	wnd.SelectLine(1);
	EXPECT_EQ(wnd.GetActiveLine(), 1);
	EXPECT_TRUE(Calls().empty());
	EXPECT_EQ(U8(wnd.GetComboText()), "kept");
	EXPECT_TRUE(Checked(W::IDC_CHK_LINE1));
}

TEST_F(ControlsTest, SelectLineKeepsEachLinesStoredTexts)
{
	PutInCall(1, 41);
	wnd.SetLineText(L"Line 1 status", 1, W::LABEL_STATUS, true, true);
	wnd.SetLineText(L"Line 2 status", 2, W::LABEL_STATUS, false, true);
	// A text shown but kept by no line (a conference summary) does not become line 1's.
	wnd.ShowConferenceText(L"shown only");
	wnd.SelectLine(2);
	EXPECT_EQ(Label(2), "Line 2 status");
	wnd.SelectLine(1);
	EXPECT_EQ(Label(2), "Line 1 status");
	EXPECT_EQ(wnd.GetSession(1).GetStatusText(), L"Line 1 status");
}

TEST_F(ControlsTest, RecordingEveryLineInCall)
{
	theOptions().recordFolder = home.path("rec");
	PutInCall(1, 41);
	PutInCall(4, 44);
	Click(W::IDC_CHK_RECORD);
	// Every started recording gets the same folder and fixed arguments, so only the session id
	// differs.
	const std::string args = ", " + home.path("rec") + ", record_audio_file, 1, 1, 3, 125, 1)";
	EXPECT_EQ(Calls(), (Texts{"Tavrel_startRecord(41" + args, "Tavrel_startRecord(44" + args}));
	EXPECT_TRUE(wnd.IsRecording());

	TavrelRecording::ClearCalls();
	Click(W::IDC_CHK_RECORD);
	// Stopping issues one stopRecord per line that was in call.
	EXPECT_EQ(Calls(), (Texts{"Tavrel_stopRecord(41)", "Tavrel_stopRecord(44)"}));
	EXPECT_FALSE(wnd.IsRecording());
	theOptions().recordFolder.clear();
}

TEST_F(ControlsTest, RecordingSwitchedOnWithoutACallRecordsTheNextOne)
{
	// With no call nothing starts, but the recording mode stays on until a call is answered.
	Click(W::IDC_CHK_RECORD);
	EXPECT_TRUE(Calls().empty());
	EXPECT_TRUE(wnd.IsRecording());
	Dial("100", 45);
	TavrelRecording::ClearCalls();
	Raise(TAVREL_INVITE_ANSWERED, 45);
	ASSERT_FALSE(TavrelRecording::CallsOf("Tavrel_startRecord").empty());
	// The first argument of the recorded startRecord is the answered session's id.
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_startRecord")[0].args[0], "45");
}

TEST_F(ControlsTest, MuteBoxesAndRecordOnlyWithAnSdkInstance)
{
	struct Case {
		UINT box;
		const char *on;
		const char *off;
	} cases[] = {{W::IDC_CHK_MUTEMIC, "Tavrel_muteMicrophone(1)", "Tavrel_muteMicrophone(0)"},
	             {W::IDC_CHK_MUTESPK, "Tavrel_muteSpeaker(1)", "Tavrel_muteSpeaker(0)"}};
	for (const Case &c : cases) {
		TavrelRecording::ClearCalls();
		Click(c.box);
		// Two clicks switch the box on and off, giving the mute(1) and mute(0) pair.
		Click(c.box);
		EXPECT_EQ(Calls(), (Texts{c.on, c.off}));
	}
	// Signed out: the boxes keep their state and nothing reaches an SDK.
	const TAVREL_HANDLE signedIn = host.handle;
	// A null handle stands for signed out. The clicks still toggle the boxes, but no mute or
	// record call is made and recording stays off.
	host.handle = nullptr;
	PutInCall(1, 41);
	TavrelRecording::ClearCalls();
	for (const Case &c : cases)
		Click(c.box);
	Click(W::IDC_CHK_RECORD);
	EXPECT_TRUE(Calls().empty());
	EXPECT_TRUE(Checked(W::IDC_CHK_MUTEMIC) && Checked(W::IDC_CHK_MUTESPK));
	EXPECT_FALSE(wnd.IsRecording());
	// The handle is put back so TearDown can uninitialize it.
	host.handle = signedIn;
}

TEST_F(ControlsTest, VolumeSlidersSignedInAndSignedOut)
{
	Scroll(W::IDC_SLDEX_MIC, 200);
	Scroll(W::IDC_SLDEX_VOLUME, 17);
	EXPECT_EQ(Calls(), (Texts{"Tavrel_setMicVolume(200)", "Tavrel_setSpeakerVolume(17)"}));

	// The refresh reads the SDK's volumes into the sliders: 90 for the microphone and 160 for the
	// speaker.
	TavrelRecording::SetResult("Tavrel_getMicVolume", 90);
	TavrelRecording::SetResult("Tavrel_getSpeakerVolume", 160);
	wnd.RefreshVolumeSliders();
	EXPECT_EQ(Slider(W::IDC_SLDEX_MIC)->GetPos(), 90);
	EXPECT_EQ(Slider(W::IDC_SLDEX_VOLUME)->GetPos(), 160);

	const TAVREL_HANDLE signedIn = host.handle;
	host.handle = nullptr;
	TavrelRecording::ClearCalls();
	Scroll(W::IDC_SLDEX_MIC, 30);
	// With no handle the refresh neither calls the SDK nor moves the sliders.
	wnd.RefreshVolumeSliders();
	EXPECT_TRUE(Calls().empty());
	EXPECT_EQ(Slider(W::IDC_SLDEX_MIC)->GetPos(), 30) << "the slider keeps where the user put it";
	EXPECT_EQ(Slider(W::IDC_SLDEX_VOLUME)->GetPos(), 160);
	host.handle = signedIn;
}

} // namespace
