// The transfer events: the progress of a transfer this side sent (events 18 to 21) and a transfer request from
// the remote party (event 15), raised as the SDK raises them.
#include "CallFlowFixture.h"

#include "uikit/SkinButton.h"

namespace {

using W = CCallPhonesWnd;
using Texts = std::vector<std::string>;

// Unlike the controls test's version, this PutInCall leaves the hold and transfer boxes untouched.
class TransferTest : public CallFlowTest {
protected:
	void PutInCall(int line, int session, bool held = false)
	{
		Session &record = wnd.GetSession(line);
		record.SetActive(true);
		record.SetSessionId(session);
		record.SetHeld(held);
	}
	void RaiseTransfer(int type, int session, const std::string &referTo = "", const std::string &status = "")
	{
		TavrelEventFields fields;
		fields.type = type;
		fields.sessionId = session;
		fields.referTo = referTo;
		fields.statusText = status;
		Raise(fields);
	}
	void RaiseRefer(int session, int referId, const std::string &referTo)
	{
		TavrelEventFields fields;
		fields.type = TAVREL_RECEIVED_REFER;
		fields.sessionId = session;
		fields.referId = referId;
		fields.referTo = referTo;
		// The accept call passes this signaling text back unchanged, as the expected accept call
		// shows.
		fields.signalingMessage = kSignaling;
		Raise(fields);
	}
	static constexpr const char *kSignaling = "REFER\r\nRefer-To: <sip:carol@127.0.0.1>\r\n";
};

TEST_F(TransferTest, ProgressTextsOnTheLineOfTheEvent)
{
	struct Case {
		const char *name;
		int type;
		std::string referTo;
		std::string status;
		std::string shown;
	} cases[] = {
	    {"progress without a text", TAVREL_TRANSFER_TRYING, "", "", Text(30019) + "..."},
	    {"progress with a text", TAVREL_TRANSFER_TRYING, "sip:200@127.0.0.1", "", Text(30019) + ": sip:200@127.0.0.1"},
	    {"trying", TAVREL_TRANSFER_RINGING, "", "", Text(30020)},
	    {"failed", TAVREL_TRANSFER_FAILURE, "", "Busy Here", Text(30022) + "Busy Here"},
	};
	PutInCall(1, 41);
	PutInCall(2, 42);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The status is reset to "before" so each case sees only its own event's text.
		wnd.SetLineText(L"before", 1, W::LABEL_STATUS, true, true);
		RaiseTransfer(c.type, 41, c.referTo, c.status);
		EXPECT_EQ(Label(2), c.shown);
		EXPECT_EQ(U8(wnd.GetSession(1).GetStatusText()), c.shown);
		// On a line that is not the active one the text is kept, not shown.
		RaiseTransfer(c.type, 42, c.referTo, c.status);
		EXPECT_EQ(Label(2), c.shown);
		EXPECT_EQ(U8(wnd.GetSession(2).GetStatusText()), c.shown);
	}
}

TEST_F(TransferTest, AFailedTransferResumesOnlyTheCallTheUserIsOn)
{
	struct Case {
		const char *name;
		bool switchAway; // to line 2 after sending the transfer
		bool heldByUser; // line 1 held before the transfer started
		Texts calls;     // on the failure
		bool heldAfter;
	} cases[] = {
	    {"the user waits on its line", false, false, {"Tavrel_unHold(41)"}, false},
	    {"the user switched to another line", true, false, {}, true},
	    {"the user had held it", false, true, {}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		wnd.SelectLine(1);
		PutInCall(1, 41, c.heldByUser);
		PutInCall(2, 42);
		wnd.GetSession(2).SetHeld(true);
		Click(W::IDC_CHK_TRANSFER);
		wnd.SetComboText(L"200");
		// The second click sends the refer to "200" for session 41.
		Click(W::IDC_CHK_TRANSFER);
		if (c.switchAway)
			Click(W::IDC_CHK_LINE2);
		TavrelRecording::ClearCalls();
		RaiseTransfer(TAVREL_TRANSFER_FAILURE, 41, "", "Declined");
		EXPECT_EQ(Calls(), c.calls);
		EXPECT_EQ(wnd.GetSession(1).IsHeld(), c.heldAfter);
		EXPECT_EQ(U8(wnd.GetSession(1).GetStatusText()), Text(30022) + "Declined");
		if (c.switchAway) {
			EXPECT_FALSE(wnd.GetSession(2).IsHeld()) << "the user talks on line 2";
		}
	}
}

TEST_F(TransferTest, CompletedTransferEndsTheLineWithoutAHistoryEntry)
{
	Dial("100", 41);
	Raise(TAVREL_INVITE_ANSWERED, 41);
	Check(W::IDC_CHK_CONFERENCE, true);
	wnd.GetConference().Add(41);
	TavrelRecording::ClearCalls();
	RaiseTransfer(TAVREL_TRANSFER_SUCCESS, 41);

	// A completed transfer hangs up 41, frees the line, stops its timer, removes it from the
	// conference and disables both boxes. It adds no history row.
	EXPECT_EQ(Calls(), Texts{"Tavrel_hangUp(41)"});
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	EXPECT_TRUE(RunningCallTimers().empty());
	EXPECT_TRUE(host.history.empty());
	EXPECT_FALSE(wnd.GetConference().Contains(41));
	EXPECT_FALSE(wnd.GetDlgItem(W::IDC_CHK_HOLD)->IsWindowEnabled());
	EXPECT_FALSE(wnd.GetDlgItem(W::IDC_CHK_TRANSFER)->IsWindowEnabled());
	EXPECT_FALSE(host.toolbarHangUp);
	EXPECT_EQ(U8(wnd.GetSession(1).GetStatusText()), Text(30021));
}

TEST_F(TransferTest, EventsForNoBusyLineDoNothing)
{
	PutInCall(1, 41);
	wnd.GetSession(2).SetSessionId(42); // a line that ended keeps its last id
	for (int type :
	     {TAVREL_TRANSFER_TRYING, TAVREL_TRANSFER_RINGING, TAVREL_TRANSFER_SUCCESS, TAVREL_TRANSFER_FAILURE}) {
		for (int session : {42, 99, 0}) {
			SCOPED_TRACE(std::to_string(type) + " on " + std::to_string(session));
			wnd.SetLineText(L"before", 1, W::LABEL_STATUS, true, true);
			RaiseTransfer(type, session, "x", "y");
			EXPECT_TRUE(Calls().empty());
			EXPECT_EQ(Label(2), "before");
			EXPECT_TRUE(wnd.GetSession(1).IsActive());
		}
	}
}

TEST_F(TransferTest, RequestAcceptedOnAFreeLine)
{
	PutInCall(1, 41);
	TavrelRecording::PushResult("Tavrel_acceptRefer", 55);
	RaiseRefer(41, 7, "sip:carol@127.0.0.1");
	EXPECT_EQ(Calls(), (Texts{"Tavrel_hold(41)", std::string("Tavrel_acceptRefer(7, ") + kSignaling + ")",
	                          "Tavrel_setRemoteVideoWindow(55, 0)"}));
	EXPECT_EQ(wnd.GetActiveLine(), 2);
	const Session &line2 = wnd.GetSession(2);
	EXPECT_TRUE(line2.IsActive());
	EXPECT_EQ(line2.GetSessionId(), 55);
	EXPECT_TRUE(line2.m_transferAccepted);
	EXPECT_EQ(line2.m_referringSession, 41);
	EXPECT_TRUE(wnd.GetSession(1).IsHeld());

	// The new call connects: the call that asked for it ends without a history entry.
	TavrelRecording::ClearCalls();
	Raise(TAVREL_INVITE_ANSWERED, 55);
	EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_hangUp").size(), 1u);
	EXPECT_TRUE(wnd.GetSession(1).IsFree());
	EXPECT_TRUE(host.history.empty());
}

TEST_F(TransferTest, RequestHoldsTheLineItArrivedOn)
{
	// Line 3 is active and free; the request comes on line 1's call.
	PutInCall(1, 41);
	wnd.SelectLine(3);
	TavrelRecording::ClearCalls();
	wnd.GetSession(1).SetHeld(false);
	TavrelRecording::PushResult("Tavrel_acceptRefer", -1);
	RaiseRefer(41, 8, "sip:carol@127.0.0.1");
	EXPECT_EQ(Calls(), (Texts{"Tavrel_hold(41)", std::string("Tavrel_acceptRefer(8, ") + kSignaling + ")",
	                          "Tavrel_unHold(41)"}));
	EXPECT_FALSE(wnd.GetSession(1).IsHeld());
	EXPECT_TRUE(wnd.GetSession(2).IsFree()) << "the reserved line is given back";
	EXPECT_EQ(wnd.GetActiveLine(), 3);
}

TEST_F(TransferTest, RequestRejected)
{
	struct Case {
		const char *name;
		int session;
		const char *referTo;
		int busyLines; // lines 1 to busyLines in call (line 1 holds session 41)
		bool ringing;  // line 1 rings instead of being in call
	} cases[] = {
	    {"no line holds the call", 99, "sip:carol@127.0.0.1", 1, false},
	    {"every other line busy", 41, "sip:carol@127.0.0.1", 5, false},
	    {"the call is not connected", 41, "sip:carol@127.0.0.1", 1, true},
	    {"not a SIP or telephone address", 41, "http://example.com/x", 1, false},
	    {"a bare number", 41, "carol", 1, false},
	    {"a scheme with nothing after it", 41, "sip:", 1, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (int line = 1; line <= W::LineCount; ++line)
			wnd.GetSession(line).Reset();
		for (int line = 1; line <= c.busyLines; ++line)
			PutInCall(line, 40 + line);
		if (c.ringing) {
			wnd.GetSession(1).SetActive(false);
			wnd.GetSession(1).SetIncoming(true);
		}
		TavrelRecording::ClearCalls();
		RaiseRefer(c.session, 9, c.referTo);
		EXPECT_EQ(Calls(), Texts{"Tavrel_rejectRefer(9)"});
		EXPECT_FALSE(wnd.GetSession(1).IsHeld());
		EXPECT_EQ(wnd.GetActiveLine(), 1);
	}
}

TEST_F(TransferTest, RequestTargetSchemes)
{
	struct Case {
		const char *target;
		bool accepted;
	} cases[] = {
	    {"sip:carol@127.0.0.1", true},
	    {"SIPS:carol@127.0.0.1", true},
	    {"tel:+15551234", true},
	    {"<sip:carol@127.0.0.1>", true},
	    {"mailto:carol@example.com", false},
	    {"", false},
	    {"siprus:x", false},
	};
	// The scheme is matched without regard to case ("SIPS:") and inside angle brackets. It must be
	// complete: "siprus:x" fails although it begins with "sip". An empty target is refused.
	for (const Case &c : cases)
		EXPECT_EQ(W::IsAcceptableReferTarget(c.target), c.accepted) << c.target;
}

} // namespace
