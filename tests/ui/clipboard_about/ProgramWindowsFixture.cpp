/*
 * Sets up each main-window test from fresh options, a stored signed-in user, a database with the
 * history table, an empty clipboard and seams that record shell-open and message-box requests and
 * answer them at once. Registered creates the frame, signs in and raises the registration event
 * through the recording SDK, then clears the recorded calls. Raise waits until the live SDK event
 * count is back at the value SetUp took. CCountingViewer is a second clipboard viewer that counts
 * the changes it gets and passes messages on down the chain.
 */
#include "ProgramWindowsFixture.h"

#include "win/MessageMap.h"

namespace program_windows_test {

BEGIN_MESSAGE_MAP(CCountingViewer, CWnd)
	ON_WM_DRAWCLIPBOARD()
	ON_WM_CHANGECBCHAIN()
END_MESSAGE_MAP()

void CCountingViewer::OnDrawClipboard()
{
	++draws;
	// Each change is passed on, so viewers after this window in the chain still hear of it.
	if (next)
		::SendMessage(next, WM_DRAWCLIPBOARD, 0, 0);
}

void CCountingViewer::OnChangeCbChain(HWND removed, HWND after)
{
	// If the viewer leaving is our successor we link past it; otherwise the notice goes down the
	// chain so the viewer in front of it can relink.
	if (removed == next)
		next = after;
	else if (next)
		::SendMessage(next, WM_CHANGECBCHAIN, WPARAM(removed), LPARAM(after));
}

namespace {

std::string Stored(const std::string &plain)
{
	std::string hex;
	EXPECT_TRUE(Crypto::Encrypt(plain, hex));
	return hex;
}

} // namespace

void ProgramWindowsTest::SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkin()); }

void ProgramWindowsTest::SetUp()
{
	ASSERT_NO_FATAL_FAILURE(LoadSourceLanguage("SP_ENG"));
	TavrelRecording::Reset();
	m_program.FreshOptions();
	theOptions().Language = "SP_ENG";
	UserInfo user;
	user.UserName = "alice";
	user.AuthName = "alice";
	user.Password = Stored("alicepw");
	user.displayName = "Alice";
	user.RegVal = 120;
	theUser() = user;
	// Ended calls leave their history rows there.
	ASSERT_NO_FATAL_FAILURE(m_program.OpenDatabase("windows.db", {&DatabaseSchema::History}));
	QGuiApplication::clipboard()->clear();
	PumpWaitingMessages();
	// A viewer left in the chain by an earlier test would also get this test's clipboard changes.
	ASSERT_EQ(GetClipboardViewer(), nullptr) << "a viewer of an earlier test is still in the chain";
	// Baseline of live SDK events; Raise waits for the count to come back to it.
	m_liveEvents = SdkEvent::LiveCount();
	SetShellOpenerForTesting([this](const ShellOpenRequest &request) {
		m_opened.push_back(request);
		return true;
	});
	SetMessageBoxHandlerForTesting([this](const MessageBoxRequest &request) {
		m_boxes.push_back(request);
		return IDOK;
	});
}

void ProgramWindowsTest::TearDown()
{
	SetModalRunHook({});
	m_program.Close();
	SetShellOpenerForTesting({});
	SetMessageBoxHandlerForTesting({});
	TavrelRecording::Reset();
	QGuiApplication::clipboard()->clear();
}

CMainFrame &ProgramWindowsTest::Registered()
{
	EXPECT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Stopped));
	CMainFrame &frame = *m_frame;
	EXPECT_TRUE(frame.SignIn());
	RaiseRegistered();
	EXPECT_TRUE(frame.IsRegistered());
	EXPECT_TRUE(frame.IsInClipboardViewerChain());
	// Calls made while signing in and registering are dropped, so Dialled lists only what the test
	// itself caused.
	TavrelRecording::ClearCalls();
	return frame;
}

void ProgramWindowsTest::RaiseRegistered()
{
	TavrelEventFields success;
	success.type = TAVREL_REGISTER_SUCCESS;
	Raise(success);
}

void ProgramWindowsTest::Raise(const TavrelEventFields &fields)
{
	ASSERT_TRUE(TavrelRecording::RaiseEventFromThread(fields));
	// The event is raised on another thread; once the live count is back at the baseline (within
	// 3000 ms) its handler has run to the end.
	ASSERT_TRUE(WaitUntil([&] { return SdkEvent::LiveCount() == m_liveEvents; }, 3000));
}

void ProgramWindowsTest::Copy(const std::string &text)
{
	QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::vector<std::string> ProgramWindowsTest::Dialled()
{
	std::vector<std::string> numbers;
	for (const TavrelRecording::Call &call : TavrelRecording::CallsOf("Tavrel_call"))
		numbers.push_back(call.args.empty() ? "<none>" : call.args[0]);
	return numbers;
}

void ProgramWindowsTest::Click(CWnd &window, UINT id)
{
	CWnd *button = window.GetDlgItem(int(id));
	ASSERT_NE(button, nullptr) << id;
	window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
}

int ProgramWindowsTest::CheckedTab() const
{
	// Returns -1 when no tab button is checked, -2 when more than one is, else the checked
	// button's id minus IDC_RAD_CONTACTS.
	int checked = -1;
	for (UINT id : {CMainFrame::IDC_RAD_CONTACTS, CMainFrame::IDC_RAD_CALLPHONES, CMainFrame::IDC_RAD_HISTORY}) {
		auto *button = dynamic_cast<CSkinButton *>(m_frame->GetDlgItem(int(id)));
		if (button && button->GetCheck() == BST_CHECKED)
			checked = checked == -1 ? int(id - CMainFrame::IDC_RAD_CONTACTS) : -2;
	}
	return checked;
}

} // namespace program_windows_test
