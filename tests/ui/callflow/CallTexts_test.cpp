// The texts a call leaves on its line and in the number box: the caller without a display name, the time text a
// new call finds, and the keys pressed during a call that the other side ended.
#include "CallFlowFixture.h"

#include "core/TextConversions.h"

namespace {

using W = CCallPhonesWnd;

TEST_F(CallFlowTest, TheCallerIsTheDisplayNameAndTheAddressOrTheAddressAlone)
{
	struct Case {
		const char *name;
		const char *uri;
		const char *shown;
	};
	int session = 300;
	for (const Case &c :
	     {Case{"", "bob@127.0.0.1", "<bob@127.0.0.1>"}, Case{"Bob", "bob@127.0.0.1", "Bob <bob@127.0.0.1>"},
	      Case{"B\xc3\xb6"
	           "b",
	           "sip:bob@example.org",
	           "B\xc3\xb6"
	           "b <sip:bob@example.org>"}}) {
		SCOPED_TRACE(c.shown);
		Incoming(++session, c.uri, c.name);
		EXPECT_EQ(Label(1), c.shown);
		EXPECT_EQ(U8(wnd.GetSession(1).GetPartyText()), c.shown);
		Raise(TAVREL_INVITE_CLOSED, session);
	}
}

TEST_F(CallFlowTest, ANewCallOnTheLineNoLongerShowsThePreviousCallsTime)
{
	// Ringing, or rejected at once under do-not-disturb: neither has a call time yet.
	for (const bool doNotDisturb : {false, true}) {
		SCOPED_TRACE(doNotDisturb ? "rejected" : "ringing");
		Incoming(doNotDisturb ? 410 : 400, "bob@127.0.0.1");
		Click(W::IDC_BTN_DIAL);
		for (int second = 0; second < 3; ++second)
			wnd.SendMessage(WM_TIMER, W::TIMER_LINE1);
		const std::string during = Label(3);
		ASSERT_NE(during, Text(30003)) << "the call time runs";
		Raise(TAVREL_INVITE_CLOSED, doNotDisturb ? 410 : 400);
		EXPECT_EQ(Label(3), during) << "the ended call's time stays until the next call";

		Check(W::IDC_CHK_DND, doNotDisturb);
		Incoming(doNotDisturb ? 411 : 401, "carol@127.0.0.1");
		EXPECT_EQ(Label(3), Text(30003));
		EXPECT_EQ(U8(wnd.GetSession(1).GetTimeText()), Text(30003));
		if (!doNotDisturb)
			Raise(TAVREL_INVITE_CLOSED, 401);
		Check(W::IDC_CHK_DND, false);
	}
}

TEST_F(CallFlowTest, TheKeysPressedDuringACallGoWhenTheOtherSideHangsUp)
{
	Dial("600", 420);
	Raise(TAVREL_INVITE_ANSWERED, 420);
	wnd.AppendDial(L"#");
	ASSERT_EQ(U8(wnd.GetComboText()), "600#");
	Raise(TAVREL_INVITE_CLOSED, 420);
	EXPECT_EQ(U8(wnd.GetComboText()), "");
	EXPECT_EQ(Label(2), Text(30012));

	// A call on another line ending leaves the number being typed on the active line alone.
	Incoming(421, "bob@127.0.0.1");
	wnd.SelectLine(2);
	wnd.SetComboText(L"55");
	Raise(TAVREL_INVITE_CLOSED, 421);
	EXPECT_EQ(U8(wnd.GetComboText()), "55");
}

} // namespace
