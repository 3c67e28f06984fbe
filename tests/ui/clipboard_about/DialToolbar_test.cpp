// The clipboard dial pop-up: where it shows, what it dials through the SDK, its dial, hang-up and close buttons,
// and the rules every dial source obeys.
#include "ProgramWindowsFixture.h"

#include "support/WindowSnapshot.h"

#include <QCursor>

#include <cwchar>
#include <functional>

namespace program_windows_test {
namespace {

class DialToolbarTest : public ProgramWindowsTest {
protected:
	void SetUp() override
	{
		ProgramWindowsTest::SetUp();
		theOptions().MonitorClip = true;
	}

	// Copies the text and waits for the pop-up to show.
	void CopyAndWaitForThePopUp(const std::string &text)
	{
		if (Toolbar())
			Click(*Toolbar(), ToolbarWnd::IDC_BTN_TOOL_CLOSE);
		Copy(text);
		ASSERT_TRUE(WaitUntil([&] { return Toolbar() && Toolbar()->IsWindowVisible(); }, 3000));
	}

	bool HangUpEnabled() const { return Toolbar() && Toolbar()->IsHangUpEnabled(); }
};

TEST_F(DialToolbarTest, ACopiedNumberShowsThePopUpAtTheCursorAndDialsIt)
{
	CMainFrame &frame = Registered();
	frame.ShowTab(CMainFrame::TAB_HISTORY);
	EXPECT_EQ(Toolbar(), nullptr) << "made on first use";
	for (const QPoint at : {QPoint(300, 200), QPoint(40, 420)}) {
		SCOPED_TRACE(at.x());
		QCursor::setPos(at);
		POINT cursor{};
		GetCursorPos(&cursor);
		ASSERT_NO_FATAL_FAILURE(CopyAndWaitForThePopUp(" 0171 2345 "));
		ToolbarWnd &toolbar = *Toolbar();
		CRect rect;
		toolbar.GetWindowRect(&rect);
		EXPECT_EQ(rect.left, cursor.x);
		EXPECT_EQ(rect.top, cursor.y);
		// The skin's size, a top-level window of its own that stays on top.
		EXPECT_EQ(rect.Width(), 303);
		EXPECT_EQ(rect.Height(), 69);
		EXPECT_EQ(toolbar.GetParent(), nullptr);
		EXPECT_TRUE(toolbar.GetExStyle() & WS_EX_TOPMOST);
		// The text as copied, white space and all; the SDK gets the digits.
		EXPECT_EQ(toolbar.GetNumber(), CString(L" 0171 2345 "));
		EXPECT_EQ(Dialled(), std::vector<std::string>{"01712345"});
		EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_call")[0].Text(), "Tavrel_call(01712345, 1, 1)");
		EXPECT_TRUE(HangUpEnabled());
		EXPECT_EQ(CheckedTab(), CMainFrame::TAB_CALLPHONES);
		EXPECT_TRUE(Lines().GetSession(1).IsActive());
		// Hung up from the pop-up, so the same number copied again dials again.
		Click(toolbar, ToolbarWnd::IDC_BTN_TOOL_HANGUP);
		EXPECT_FALSE(HangUpEnabled());
		EXPECT_EQ(TavrelRecording::CallsOf("Tavrel_hangUp").size(), 1u);
		EXPECT_TRUE(Lines().GetSession(1).IsFree());
		TavrelRecording::ClearCalls();
	}
}

TEST_F(DialToolbarTest, DialAgainHangUpAndClose)
{
	Registered();
	ASSERT_NO_FATAL_FAILURE(CopyAndWaitForThePopUp("0123456"));
	ToolbarWnd *toolbar = Toolbar();
	ASSERT_EQ(Dialled().size(), 1u);
	const int session = Lines().GetSession(1).GetSessionId();
	ASSERT_GT(session, 0);
	// While the call runs the dial button places nothing more.
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_DIAL);
	EXPECT_EQ(Dialled().size(), 1u);
	EXPECT_FALSE(HangUpEnabled()) << "the refused dial leaves nothing to hang up from here";
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_HANGUP);
	const std::vector<TavrelRecording::Call> hangUps = TavrelRecording::CallsOf("Tavrel_hangUp");
	ASSERT_EQ(hangUps.size(), 1u);
	EXPECT_EQ(hangUps[0].args, std::vector<std::string>{std::to_string(session)});
	EXPECT_TRUE(Lines().GetSession(1).IsFree());

	// Dial again: the field's number once more, on the free line.
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_DIAL);
	EXPECT_EQ(Dialled(), (std::vector<std::string>{"0123456", "0123456"}));
	EXPECT_TRUE(HangUpEnabled());
	// A number the user typed into the field is dialled as typed; an empty field dials nothing.
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_HANGUP);
	toolbar->SetNumber(L"");
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_DIAL);
	EXPECT_EQ(Dialled().size(), 2u);
	toolbar->SetNumber(L"bob");
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_DIAL);
	EXPECT_EQ(Dialled(), (std::vector<std::string>{"0123456", "0123456", "bob"}));

	// Close hides it; the next number shows the same window again.
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_HANGUP);
	Click(*toolbar, ToolbarWnd::IDC_BTN_TOOL_CLOSE);
	EXPECT_FALSE(toolbar->IsWindowVisible());
	EXPECT_TRUE(toolbar->IsWindow());
	Copy("7654321");
	ASSERT_TRUE(WaitUntil([&] { return toolbar->IsWindowVisible() != FALSE; }, 3000));
	EXPECT_EQ(Toolbar(), toolbar);
	EXPECT_EQ(toolbar->GetNumber(), CString(L"7654321"));
	EXPECT_EQ(Dialled().back(), "7654321");
}

TEST_F(DialToolbarTest, ThePopUpDialsNothingWhileSignedOutOrWhileTheActiveLineIsBusy)
{
	struct Case {
		const char *name;
		std::function<void()> prepare;
	};
	const std::vector<Case> cases = {
	    {"not registered", [this] { m_frame->SetRegistered(false); }},
	    {"the active line rings",
	     [this] {
		     TavrelEventFields incoming;
		     incoming.type = TAVREL_INVITE_INCOMING;
		     incoming.sessionId = 41;
		     incoming.remoteUri = "carol@example.org";
		     incoming.displayName = "Carol";
		     Raise(incoming);
	     }},
	    {"the active line is in a call",
	     [this] {
		     Lines().SetComboText(L"dave");
		     Lines().SendMessage(WM_COMMAND, MAKEWPARAM(CCallPhonesWnd::IDC_BTN_DIAL, BN_CLICKED), 0);
		     ASSERT_EQ(Dialled(), std::vector<std::string>{"dave"});
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Registered();
		c.prepare();
		const std::vector<std::string> before = Dialled();
		ASSERT_NO_FATAL_FAILURE(CopyAndWaitForThePopUp("0123456"));
		// Shown with its number, but nothing dialled, answered or hung up, and nothing to hang up.
		EXPECT_EQ(Toolbar()->GetNumber(), CString(L"0123456"));
		EXPECT_EQ(Dialled(), before);
		EXPECT_TRUE(TavrelRecording::CallsOf("Tavrel_answerCall").empty());
		EXPECT_FALSE(HangUpEnabled());
		Click(*Toolbar(), ToolbarWnd::IDC_BTN_TOOL_DIAL);
		EXPECT_EQ(Dialled(), before);
		m_frame.reset();
		TavrelRecording::Reset();
	}
}

TEST_F(DialToolbarTest, TheCallLinesSwitchTheHangUpButton)
{
	Registered();
	ASSERT_NO_FATAL_FAILURE(CopyAndWaitForThePopUp("0123456"));
	ASSERT_TRUE(HangUpEnabled());
	const int session = Lines().GetSession(1).GetSessionId();
	TavrelEventFields failed;
	failed.type = TAVREL_INVITE_FAILURE;
	failed.sessionId = session;
	failed.statusCode = 486;
	failed.statusText = "Busy Here";
	Raise(failed);
	EXPECT_FALSE(HangUpEnabled());
	// A call the SDK refuses to place leaves it disabled.
	TavrelRecording::PushResult("Tavrel_call", -1);
	Click(*Toolbar(), ToolbarWnd::IDC_BTN_TOOL_DIAL);
	EXPECT_EQ(Dialled().size(), 2u);
	EXPECT_FALSE(HangUpEnabled());
}

// A clipboard tool that puts its last text back whenever the clipboard is emptied, as clipboard managers do.
class CRestoringViewer : public CCountingViewer {
public:
	std::wstring keep;

protected:
	afx_msg void OnDrawClipboard()
	{
		CCountingViewer::OnDrawClipboard();
		if (keep.empty() || !OpenClipboard(m_hWnd))
			return;
		const bool empty = !IsClipboardFormatAvailable(CF_UNICODETEXT);
		if (empty) {
			EmptyClipboard();
			HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (keep.size() + 1) * sizeof(wchar_t));
			std::wmemcpy(static_cast<wchar_t *>(GlobalLock(block)), keep.c_str(), keep.size() + 1);
			GlobalUnlock(block);
			SetClipboardData(CF_UNICODETEXT, block);
		}
		CloseClipboard();
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRestoringViewer, CCountingViewer)
	ON_WM_DRAWCLIPBOARD()
END_MESSAGE_MAP()

TEST_F(DialToolbarTest, JoiningTheChainDialsNoNumberLeftOnTheClipboard)
{
	CRestoringViewer restorer;
	ASSERT_TRUE(restorer.Create());
	restorer.Join();
	restorer.keep = L"0123456";
	Copy("0123456");
	ASSERT_TRUE(WaitUntil([&] { return restorer.draws > 0; }, 3000));

	// The registration empties the clipboard, the tool puts the number back, and the main window joins the chain
	// with the number on the clipboard.
	CMainFrame &frame = Registered();
	EXPECT_EQ(frame.GetNextClipboardViewer(), restorer.GetSafeHwnd());
	ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "the tool did not put the number back";
	RunEventsFor(50);
	EXPECT_EQ(Toolbar(), nullptr);
	EXPECT_TRUE(Dialled().empty());

	// A copy after joining is dialled.
	restorer.keep.clear();
	Copy("7654321");
	ASSERT_TRUE(WaitUntil([&] { return Toolbar() && Toolbar()->IsWindowVisible(); }, 3000));
	EXPECT_EQ(Dialled(), std::vector<std::string>{"7654321"});
	m_frame.reset();
	restorer.Leave();
}

TEST_F(DialToolbarTest, ThePopUpGoesWithTheMainWindow)
{
	Registered();
	ASSERT_NO_FATAL_FAILURE(CopyAndWaitForThePopUp("0123456"));
	const HWND popUp = Toolbar()->GetSafeHwnd();
	ASSERT_TRUE(IsWindow(popUp));
	m_frame.reset();
	EXPECT_FALSE(IsWindow(popUp));
	EXPECT_EQ(GetClipboardViewer(), nullptr);
}

TEST_F(DialToolbarTest, SnapshotsOfThePopUp)
{
	for (const char *language : {"SP_ENG", "SP_CHS"}) {
		SCOPED_TRACE(language);
		ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage(language));
		Registered();
		ASSERT_NO_FATAL_FAILURE(CopyAndWaitForThePopUp("0171 2345 678"));
		EXPECT_TRUE(SaveWindowPng(
		    Toolbar()->GetSafeHwnd(),
		    SnapshotPath(ORVANE_BINARY_DIR, std::string("dial_toolbar_") + (language[3] == 'E' ? "en" : "zh"))));
		m_frame.reset();
	}
}

} // namespace
} // namespace program_windows_test
