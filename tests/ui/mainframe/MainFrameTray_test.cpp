// The main window's tray icon, its place in the clipboard viewer chain, and its small helpers.
#include "MainFrameFixture.h"

namespace {

using namespace mainframe_test;

TEST_F(MainFrameTest, TrayIconRestoresTheWindowAndGoesWithIt)
{
	// Turns on the test tray, whose icons TrayIconsForTesting lists with their window, id,
	// callback message, icon and tip.
	SetSystemTrayForTesting(true);
	CMainFrame &frame = CreateFrame();
	const HWND window = frame.GetSafeHwnd();
	std::vector<TrayIconForTesting> icons = TrayIconsForTesting();
	ASSERT_EQ(icons.size(), 1u);
	EXPECT_EQ(icons[0].hWnd, window);
	EXPECT_EQ(icons[0].id, 128u);
	EXPECT_EQ(icons[0].callbackMessage, UINT(WM_USER + 100));
	EXPECT_NE(icons[0].icon, nullptr) << "the program's icon 128";
	EXPECT_EQ(icons[0].tip, Text(L"DLG_LOGIN", 20000));

	// Hidden by closing, or minimised: a left click (or a double click) brings it back.
	struct Case {
		const char *name;
		int hide;
		TrayClick click;
	};
	for (const Case &c :
	     {Case{"closed, left", -1, TrayClick::Left}, Case{"minimised, left", SW_MINIMIZE, TrayClick::Left},
	      Case{"closed, double", -1, TrayClick::Double}}) {
		SCOPED_TRACE(c.name);
		if (c.hide < 0)
			frame.SendMessage(WM_CLOSE);
		else
			frame.ShowWindow(c.hide);
		// Precondition of each case: the window is either hidden or minimised before the click.
		ASSERT_TRUE(!frame.IsWindowVisible() || frame.IsIconic());
		ASSERT_TRUE(ClickTrayIconForTesting(window, 128, c.click));
		// The restore is checked by polling, since the click's handling may finish after
		// ClickTrayIconForTesting returns.
		EXPECT_TRUE(WaitUntil([&] { return frame.IsWindowVisible() && !frame.IsIconic(); }, 2000));
		// Brought to the front but not left topmost.
		EXPECT_FALSE(frame.GetExStyle() & WS_EX_TOPMOST);
	}
	// Another icon id is not this window's.
	frame.SendMessage(WM_CLOSE);
	// wParam carries an icon id that is not 128 and lParam the mouse message; the window must
	// ignore it and stay hidden.
	frame.SendMessage(CMainFrame::WM_TRAY_NOTIFY, 129, WM_LBUTTONDOWN);
	EXPECT_FALSE(frame.IsWindowVisible());

	// Destroying the window must remove its icon; the tray check runs after the override is set
	// back to nullopt.
	m_frame.reset();
	SetSystemTrayForTesting(std::nullopt);
	EXPECT_TRUE(TrayIconsForTesting().empty()) << "the icon goes with the window";
}

TEST_F(MainFrameTest, ExitRemovesTheTrayIcon)
{
	CMainFrame &frame = SignedIn();
	ASSERT_EQ(TrayIconsForTesting().size(), 1u);
	frame.SendMessage(WM_COMMAND, MAKEWPARAM(CMainFrame::ID_EXIT, 0), 0);
	EXPECT_TRUE(TrayIconsForTesting().empty());
}

// A viewer that was in the chain before the main window: counts the changes that reach it.
class CCountingViewer : public CWnd {
public:
	int draws = 0;
	HWND next = nullptr;
	// SetClipboardViewer returns the former head of the chain, which becomes this viewer's next;
	// Leave hands that link back through ChangeClipboardChain.
	void Join() { next = SetClipboardViewer(m_hWnd); }
	void Leave() { ChangeClipboardChain(m_hWnd, next); }

protected:
	afx_msg void OnDrawClipboard()
	{
		// Counts each change and passes it down the chain, as every viewer must, so the windows
		// after this one also see it.
		++draws;
		if (next)
			::SendMessage(next, WM_DRAWCLIPBOARD, 0, 0);
	}
	afx_msg void OnChangeCbChain(HWND removed, HWND after)
	{
		// When the window leaving is this viewer's next, it links to the one after it; otherwise
		// the notice goes on down the chain.
		if (removed == next)
			next = after;
		else if (next)
			::SendMessage(next, WM_CHANGECBCHAIN, WPARAM(removed), LPARAM(after));
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingViewer, CWnd)
	ON_WM_DRAWCLIPBOARD()
	ON_WM_CHANGECBCHAIN()
END_MESSAGE_MAP()

void CopyText(HWND owner, const std::wstring &text)
{
	// EmptyClipboard makes owner the clipboard owner; once SetClipboardData succeeds the clipboard
	// owns block, so it is neither unlocked again nor freed here.
	ASSERT_TRUE(OpenClipboard(owner));
	EmptyClipboard();
	// The size counts the terminating null, e.g. seven characters take 8 * sizeof(wchar_t) bytes.
	HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
	std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
	GlobalUnlock(block);
	ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
	CloseClipboard();
}

TEST_F(MainFrameTest, RegistrationEmptiesTheClipboardAndJoinsTheViewerChainOnce)
{
	CCountingViewer other;
	ASSERT_TRUE(other.CreateEx(0, L"Viewer", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	other.Join();
	CMainFrame &frame = SignedIn();
	EXPECT_NE(GetClipboardViewer(), frame.GetSafeHwnd()) << "not before the first registration";
	// Joining the chain also sends the new viewer a WM_DRAWCLIPBOARD, so the count is taken as a
	// baseline rather than assumed to be zero.
	const int joined = other.draws;
	CopyText(other.GetSafeHwnd(), L"0123456");
	ASSERT_TRUE(WaitUntil([&] { return other.draws == joined + 1; }, 2000));

	auto registered = [&] {
		TavrelEventFields success;
		success.type = TAVREL_REGISTER_SUCCESS;
		ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
		ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	};
	registered();
	// Each registration success must empty the clipboard and put the main window at the head of
	// the chain, with the earlier viewer as its next.
	EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "the clipboard is emptied";
	EXPECT_EQ(GetClipboardViewer(), frame.GetSafeHwnd());
	EXPECT_EQ(frame.GetNextClipboardViewer(), other.GetSafeHwnd());

	// Again while registered, and after a sign-out and a new sign-in: still one link in the chain.
	CopyText(other.GetSafeHwnd(), L"7654321");
	registered();
	EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "emptied again";
	// After a second success, and after a sign-out and a new sign-in, next must still be the other
	// viewer; a second join would make the main window its own next.
	frame.SignOut(false);
	ASSERT_TRUE(frame.SignIn());
	registered();
	EXPECT_EQ(GetClipboardViewer(), frame.GetSafeHwnd());
	EXPECT_EQ(frame.GetNextClipboardViewer(), other.GetSafeHwnd());

	// A change runs through the main window to the viewer after it, once.
	RunEventsFor(50);
	// The 50 ms run settles earlier messages first; the second 50 ms after the count goes up shows
	// that the change arrived only once.
	const int before = other.draws;
	CopyText(frame.GetSafeHwnd(), L"555");
	ASSERT_TRUE(WaitUntil([&] { return other.draws == before + 1; }, 2000));
	RunEventsFor(50);
	EXPECT_EQ(other.draws, before + 1);

	// Leaving in WM_DESTROY relinks the chain past the main window.
	m_frame.reset();
	// Destroying the frame unlinks it, so the earlier viewer is the head again, and its own Leave
	// empties the chain.
	EXPECT_EQ(GetClipboardViewer(), other.GetSafeHwnd());
	other.Leave();
	EXPECT_EQ(GetClipboardViewer(), nullptr);
	other.DestroyWindow();
}

TEST_F(MainFrameTest, ViewerChainChangesAfterTheMainWindow)
{
	CCountingViewer last, middle;
	ASSERT_TRUE(last.CreateEx(0, L"Viewer", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	ASSERT_TRUE(middle.CreateEx(0, L"Viewer", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	// Join order builds the chain main window, then middle, then last: middle's next is last, and
	// the main window's next is middle.
	last.Join();
	middle.Join();
	CMainFrame &frame = SignedIn();
	TavrelEventFields success;
	success.type = TAVREL_REGISTER_SUCCESS;
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
	ASSERT_TRUE(WaitUntil([&] { return frame.IsInClipboardViewerChain(); }, 2000));
	ASSERT_EQ(frame.GetNextClipboardViewer(), middle.GetSafeHwnd());
	// The viewer after the main window leaves: the main window links to the one after it.
	middle.Leave();
	EXPECT_EQ(frame.GetNextClipboardViewer(), last.GetSafeHwnd());
	// One further down leaves: passed on, the main window's link stays.
	CCountingViewer end;
	ASSERT_TRUE(end.CreateEx(0, L"Viewer", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
	// Pretends that end follows last; a removal notice for end must be passed down to last, which
	// relinks to the after value of 0.
	last.next = end.GetSafeHwnd();
	frame.SendMessage(WM_CHANGECBCHAIN, WPARAM(end.GetSafeHwnd()), 0);
	EXPECT_EQ(frame.GetNextClipboardViewer(), last.GetSafeHwnd());
	EXPECT_EQ(last.next, nullptr) << "the change reached the viewer before the one leaving";
	m_frame.reset();
	EXPECT_EQ(GetClipboardViewer(), last.GetSafeHwnd());
	last.Leave();
	middle.DestroyWindow();
	last.DestroyWindow();
	end.DestroyWindow();
}

// --- Small services -------------------------------------------------------------------------------------------

TEST_F(MainFrameTest, AvatarPaths)
{
	// The skin's default avatar folder, used whenever a path falls back to face01.
	const std::string skin = WideToAnsi(TavUtility::GetAppDirectory()) + "Skins/Orvane/avatars/";
	struct Case {
		std::string in;
		std::string bmp;
	};
	// Paths with a directory keep it and come back in lower case with .bmp; the bare name, face16,
	// face1 and the empty string fall back to the skin's face01.bmp.
	for (const Case &c : {Case{"/x/avatars/FACE07.ICO", "/x/avatars/face07.bmp"},
	                      Case{"/x/face015.ico", "/x/face015.bmp"}, Case{"/x/face010.ico", "/x/face010.bmp"},
	                      Case{"face03.ico", skin + "face01.bmp"}, Case{"/x/face16.ico", skin + "face01.bmp"},
	                      Case{"/x/face1.ico", skin + "face01.bmp"}, Case{"", skin + "face01.bmp"}}) {
		EXPECT_EQ(CMainFrame::AvatarBmpPath(c.in), c.bmp) << c.in;
	}
	EXPECT_EQ(CMainFrame::AvatarIcoPath("/x/Face02.bmp"), "/x/face02.ico");
	// An input that is already .ico is not converted; it falls back to the skin's face01.ico.
	EXPECT_EQ(CMainFrame::AvatarIcoPath("/x/face02.ico"), skin + "face01.ico");
}

TEST_F(MainFrameTest, CanonicalGroupName)
{
	const std::string label = WideToAnsi(Text(L"CONTACTDETAILS_WND", 32000));
	ASSERT_FALSE(label.empty());
	// The localised label of the default group maps back to "Friends"; the upper-cased label is
	// not recognised and, like any other name, comes back unchanged.
	EXPECT_EQ(CMainFrame::CanonicalGroupName(label), "Friends");
	std::string upper = label;
	for (char &ch : upper)
		ch = char(std::toupper(static_cast<unsigned char>(ch)));
	EXPECT_EQ(CMainFrame::CanonicalGroupName(upper), upper);
	EXPECT_EQ(CMainFrame::CanonicalGroupName("Work"), "Work");
}

TEST_F(MainFrameTest, DialNumberOfEmptyTextIsRefused)
{
	CMainFrame &frame = SignedIn();
	// Empty text is refused before any SDK call is made.
	EXPECT_FALSE(frame.DialNumber(L""));
	EXPECT_TRUE(TavrelRecording::Calls().empty());
}

TEST_F(MainFrameTest, SnapshotSignedIn)
{
	CMainFrame &frame = SignedIn();
	frame.ShowWindow(SW_SHOW);
	TavrelEventFields success;
	success.type = TAVREL_REGISTER_SUCCESS;
	// The snapshot is taken after a handled registration success, with the user name as status
	// text, and saved under the build directory.
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(success));
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 2000));
	frame.SetStatusText(AnsiToWide(theUser().UserName));
	EXPECT_TRUE(SaveWindowPng(frame.GetSafeHwnd(), SnapshotPath(ORVANE_BINARY_DIR, "mainframe_signed_in")));
}

} // namespace
