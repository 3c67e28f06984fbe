// Which copied texts pass as phone numbers, and what a copy does with the MonitorClip option on and off.
#include "ProgramWindowsFixture.h"

#include <optional>

namespace program_windows_test {
namespace {

// One copied text: whether IsPhoneNumber accepts it and what the call leaves in it.
struct NumberCase {
	const char *name;
	std::string text;
	bool accepted;
	std::string left; // the text after the call: its white space removed
};

// Digits cycling 1 to 9 then 0, e.g. Digits(12) gives "123456789012", so lengths past ten can be
// built.
std::string Digits(size_t count)
{
	std::string digits;
	for (size_t i = 0; i < count; ++i)
		digits += char('0' + (i + 1) % 10);
	return digits;
}

TEST_F(ProgramWindowsTest, PhoneNumbersBetweenClipMinAndClipMaxDigits)
{
	// Both bounds are inclusive: six and sixteen digits pass, five and seventeen fail.
	theOptions().ClipMin = 6;
	theOptions().ClipMax = 16;
	// IsPhoneNumber strips white space from its argument in place even when it rejects it, e.g.
	// "+44 1234567" is rejected yet left as "+441234567"; a no-break space and full-width digits
	// count neither as white space nor as digits.
	const std::vector<NumberCase> cases = {
	    {"seven digits with blanks before, inside and after", " 012 34\t56 ", true, "0123456"},
	    {"every kind of white space", "\r\n01\v23\f456\t", true, "0123456"},
	    {"white space beyond ClipMax", std::string(40, ' ') + "0123456" + std::string(40, '\n'), true, "0123456"},
	    {"five digits", "01234", false, "01234"},
	    {"six digits, the least", "012345", true, "012345"},
	    {"sixteen digits, the most", Digits(16), true, Digits(16)},
	    {"seventeen digits", Digits(17), false, Digits(17)},
	    {"a leading plus sign", "+44 1234567", false, "+441234567"},
	    {"dashes between the digits", "0171-234-567", false, "0171-234-567"},
	    {"a letter", "01712a4567", false, "01712a4567"},
	    {"a SIP address", "sip:1234567@host", false, "sip:1234567@host"},
	    {"a no-break space",
	     "0171\xC2\xA0"
	     "234567",
	     false,
	     "0171\xC2\xA0"
	     "234567"},
	    {"full-width digits", "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", false, "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93"},
	    {"nothing", "", false, ""},
	};
	for (const NumberCase &c : cases) {
		SCOPED_TRACE(c.name);
		std::string text = c.text;
		EXPECT_EQ(CMainFrame::IsPhoneNumber(text), c.accepted);
		EXPECT_EQ(text, c.left);
	}
}

TEST_F(ProgramWindowsTest, TheBoundsAreTheOptionsOfTheMoment)
{
	struct Case {
		int clipMin;
		int clipMax;
		std::string text;
		bool accepted;
	};
	// A ClipMin above ClipMax accepts nothing; a negative ClipMin acts as no lower bound, so "12"
	// passes with a maximum of 4.
	const Case cases[] = {
	    {3, 3, "600", true},
	    {3, 3, "6000", false},
	    {3, 3, "60", false},
	    {8, 4, "123456", false},
	    {-5, 4, "12", true},
	    {1, 400, Digits(400), true},
	    // An empty ClipMin (stored as 0) still never makes white space alone a number to dial.
	    {0, 16, " \t\r\n", false},
	    {0, 16, "", false},
	    {0, 0, "", false},
	};
	for (const Case &c : cases) {
		// The trace reads like "3..3 '600'".
		SCOPED_TRACE(std::to_string(c.clipMin) + ".." + std::to_string(c.clipMax) + " '" + c.text + "'");
		theOptions().ClipMin = c.clipMin;
		theOptions().ClipMax = c.clipMax;
		std::string text = c.text;
		EXPECT_EQ(CMainFrame::IsPhoneNumber(text), c.accepted);
	}
}

TEST_F(ProgramWindowsTest, ACopyPopsUpAndDialsOnlyANumberWhileMonitorClipIsOn)
{
	CCountingViewer after;
	ASSERT_TRUE(after.Create());
	// Joined before the main window, so the main window's next viewer is this counter, which shows
	// whether each copy is passed on.
	after.Join();
	CMainFrame &frame = Registered();
	ASSERT_EQ(frame.GetNextClipboardViewer(), after.GetSafeHwnd());
	struct Case {
		const char *name;
		bool monitor;
		std::string copied;
		std::optional<std::string> dialled; // none: no pop-up and no call
	};
	const std::vector<Case> cases = {
	    {"off", false, "0123456", std::nullopt},
	    {"on, a number", true, " 0171 2345 ", "01712345"},
	    {"on, too short", true, "01234", std::nullopt},
	    {"on, too long", true, Digits(17), std::nullopt},
	    {"on, dashes", true, "0171-2345", std::nullopt},
	    {"on, a name", true, "Alice Smith", std::nullopt},
	    {"on, white space alone", true, "   \n ", std::nullopt},
	    {"on, digits on two lines", true, "0171\n2345", "01712345"},
	    {"on, more white space than the field holds", true, std::string(40000, ' ') + "0171 2345", "01712345"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		theOptions().MonitorClip = c.monitor;
		// Closes any pop-up from the previous case so visibility reflects only this copy.
		if (Toolbar())
			Click(*Toolbar(), ToolbarWnd::IDC_BTN_TOOL_CLOSE);
		// Showing contacts first makes a switch to the call tab visible.
		frame.ShowTab(CMainFrame::TAB_CONTACTS);
		const int draws = after.draws;
		Copy(c.copied);
		// Passed on to the next viewer in every case, once.
		ASSERT_TRUE(WaitUntil([&] { return after.draws == draws + 1; }, 3000));
		// Waits a little more so a second pass-on would be counted, then requires exactly one.
		RunEventsFor(20);
		EXPECT_EQ(after.draws, draws + 1);
		if (!c.dialled) {
			EXPECT_TRUE(!Toolbar() || !Toolbar()->IsWindowVisible());
			EXPECT_TRUE(Dialled().empty());
			EXPECT_EQ(CheckedTab(), CMainFrame::TAB_CONTACTS);
			continue;
		}
		ASSERT_NE(Toolbar(), nullptr);
		EXPECT_TRUE(Toolbar()->IsWindowVisible());
		EXPECT_EQ(Dialled(), std::vector<std::string>{*c.dialled});
		EXPECT_EQ(CheckedTab(), CMainFrame::TAB_CALLPHONES);
		// The field's text, dialled again, places that same number.
		CString shown = Toolbar()->GetNumber();
		// Round trip: " 0171 2345 " shows in the field as copied and, converted and checked again,
		// gives "01712345".
		std::string digits = WideToAnsi(shown);
		EXPECT_TRUE(CMainFrame::IsPhoneNumber(digits));
		EXPECT_EQ(digits, *c.dialled);
		// The call ends, for the next case.
		Click(*Toolbar(), ToolbarWnd::IDC_BTN_TOOL_HANGUP);
		EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_hangUp").size(), 1u);
		// Frees the line and clears the record so the next case's counts start at zero.
		TavrelRecording::ClearCalls();
	}
	// The main window goes first, then the counter leaves the chain.
	m_frame.reset();
	after.Leave();
}

} // namespace
} // namespace program_windows_test
