// The clipboard dial pop-up of the real main window, signed in as alice at the rig's Kamailio on 127.0.0.1:5099,
// on a private X server: another program copies the number of the peer (extension 600), the pop-up shows, dials
// it, and its buttons hang up and dial again.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "calls/ToolbarWnd.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/UserInfo.h"
#include "rig/ChildProcess.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "support/ChildRole.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "win/Clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr const char *kCopyRole = "copy-to-clipboard";
constexpr const char *kTextVariable = "ORVANE_CLIPBOARD_TEXT";
constexpr const char *kCopiedLine = "copied";
constexpr const char *kPeer = "600";

// Another program on the same X server: takes the clipboard with the text, says so, and serves it until it is
// stopped.
int CopyToClipboard()
{
	const char *text = std::getenv(kTextVariable);
	if (!text)
		return 2;
	QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
	std::printf("%s\n", kCopiedLine);
	std::fflush(stdout);
	return QCoreApplication::exec();
}

const bool copyRoleRegistered = RegisterChildRole(kCopyRole, CopyToClipboard);

std::string FileText(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

class ClipboardRig : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish()); }

	void SetUp() override
	{
		ASSERT_TRUE(copyRoleRegistered);
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program, {&DatabaseSchema::History}));
		theOptions().MonitorClip = true;
		theOptions().ClipMin = 3;
		theOptions().ClipMax = 16;

		m_peer = std::make_unique<PeerClient>(kPeer);
		ASSERT_TRUE(m_peer->start()) << m_peer->error();
		ASSERT_TRUE(m_peer->registerUser(kPeer, KamailioRig::password(kPeer), "Extension")) << m_peer->transcript();
		ASSERT_TRUE(m_peer->command("autoanswer on"));
		theUser() = RigAccount("alice");
	}

	void TearDown() override
	{
		m_frame.reset();
		m_peer.reset();
		m_program.Close();
		m_rig.stop();
	}

	// Another program copies the text; true once it holds the clipboard.
	bool CopyInAnotherProgram(ChildProcess &program, const std::string &text)
	{
		const std::string output = m_program.home.path("copier-" + std::to_string(++m_copies) + ".txt");
		if (!program.start({"/proc/self/exe"},
		                   {std::string(ChildRoleVariable) + "=" + kCopyRole, std::string(kTextVariable) + "=" + text},
		                   output, ""))
			return false;
		return WaitUntil([&] { return FileText(output).find(kCopiedLine) != std::string::npos; }, 10000);
	}

	// The peer printed a line matching the pattern after its previous match; the event loop runs meanwhile.
	bool PeerSaw(const std::string &pattern)
	{
		// The condition may be asked again after it held: the match, once taken, is kept.
		bool matched = false;
		return WaitUntil([&] { return matched = matched || m_peer->waitFor(pattern, 0ms).has_value(); }, 10000);
	}

	// One call from the pop-up, answered by the peer, then ended with the pop-up's hang-up button.
	void AnsweredThenHungUpFromThePopUp(ToolbarWnd &toolbar)
	{
		CCallPhonesWnd &lines = *m_frame->GetCallPhonesWnd();
		ASSERT_TRUE(PeerSaw("^incoming sip:alice@127.0.0.1")) << m_peer->transcript();
		ASSERT_TRUE(PeerSaw("^call-state StreamsRunning$")) << m_peer->transcript();
		ASSERT_TRUE(WaitUntil([&] { return lines.GetSession(1).m_info.m_startTick != 0; }, 10000))
		    << "the call never connected on line 1";
		EXPECT_TRUE(toolbar.IsHangUpEnabled());
		CWnd *hangUp = toolbar.GetDlgItem(ToolbarWnd::IDC_BTN_TOOL_HANGUP);
		ASSERT_NE(hangUp, nullptr);
		toolbar.SendMessage(WM_COMMAND, MAKEWPARAM(ToolbarWnd::IDC_BTN_TOOL_HANGUP, BN_CLICKED),
		                    LPARAM(hangUp->GetSafeHwnd()));
		EXPECT_TRUE(PeerSaw("^call-state (End|Released)")) << m_peer->transcript();
		EXPECT_TRUE(lines.GetSession(1).IsFree());
		EXPECT_FALSE(toolbar.IsHangUpEnabled());
	}

	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_peer;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	int m_copies = 0;
};

TEST_F(ClipboardRig, ANumberCopiedInAnotherProgramPopsUpDialsThePeerAndHangsUp)
{
	// A number already on the clipboard when the program signs in is not dialled, and the clipboard is emptied.
	ChildProcess earlier;
	ASSERT_TRUE(CopyInAnotherProgram(earlier, kPeer));
	ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
	ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() && m_frame->IsInClipboardViewerChain(); }, 15000))
	    << m_rig.log();
	ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::clipboard()->ownsClipboard(); }, 5000));
	ASSERT_TRUE(OpenClipboard(nullptr));
	EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
	CloseClipboard();
	RunEventsFor(300);
	EXPECT_EQ(m_frame->GetDialToolbar(), nullptr);
	EXPECT_FALSE(m_peer->seen("^incoming")) << m_peer->transcript();

	// Copied now, by another program: the pop-up shows with it and dials the peer.
	ChildProcess copier;
	ASSERT_TRUE(CopyInAnotherProgram(copier, " 600\t"));
	ASSERT_TRUE(
	    WaitUntil([&] { return m_frame->GetDialToolbar() && m_frame->GetDialToolbar()->IsWindowVisible(); }, 10000));
	ToolbarWnd &toolbar = *m_frame->GetDialToolbar();
	EXPECT_EQ(toolbar.GetNumber(), CString(L" 600\t"));
	ASSERT_NO_FATAL_FAILURE(AnsweredThenHungUpFromThePopUp(toolbar));

	// Its dial button calls the number again.
	CWnd *dial = toolbar.GetDlgItem(ToolbarWnd::IDC_BTN_TOOL_DIAL);
	ASSERT_NE(dial, nullptr);
	toolbar.SendMessage(WM_COMMAND, MAKEWPARAM(ToolbarWnd::IDC_BTN_TOOL_DIAL, BN_CLICKED), LPARAM(dial->GetSafeHwnd()));
	ASSERT_NO_FATAL_FAILURE(AnsweredThenHungUpFromThePopUp(toolbar));
}

} // namespace
