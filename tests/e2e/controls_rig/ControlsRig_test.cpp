// The call controls of the real main window signed in as alice at the rig, with bob and carol as real peers and a
// private sound server whose microphone plays a steady tone: hold, blind transfer, a transfer request from the
// peer, a three-party conference and recording, each seen (or heard) at the other side.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "rig/WavFile.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/SkinButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using W = CCallPhonesWnd;

constexpr double kMicrophoneHz = 1000;                 // what the program's microphone picks up
const std::vector<double> kChimeHz = {523.25, 659.25}; // the two notes a peer plays, one after the other
constexpr double kToneShare = 0.6;                     // of a window's energy at the tone's frequency
constexpr double kMixedShare = 0.3;                    // the same in a mix of two voices
constexpr int kWaitMs = 15000;

bool HasTone(const WavFile &wav, double hz) { return wav.hasTones({hz}, kToneShare, 0.1); }
bool HasChime(const WavFile &wav) { return HasTone(wav, kChimeHz[0]) && HasTone(wav, kChimeHz[1]); }

// The strongest share of hz in any tenth of a second between from and to (seconds into the recording).
double PeakShare(const WavFile &wav, double hz, double from, double to)
{
	const size_t window = size_t(wav.sampleRate() / 10);
	double peak = 0;
	for (size_t start = size_t(from * wav.sampleRate()); window && start + window <= size_t(to * wav.sampleRate());
	     start += window / 2)
		peak = std::max(peak, wav.toneShare(hz, start, window));
	return peak;
}

// A change takes this long to be heard at the other side (signalling, jitter buffer).
constexpr double kSettleSeconds = 0.8;
constexpr double kSilentShare = 0.3;

class ControlsRig : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_NO_FATAL_FAILURE(LoadProgramSkinAndEnglish());
		s_pulse = new PulseRig(kMicrophoneHz);
		ASSERT_TRUE(s_pulse->start()) << s_pulse->error();
		// Before the first core: the stack finds its sound devices when a core is made.
		s_pulse->useInThisProcess();
	}

	static void TearDownTestSuite()
	{
		delete s_pulse;
		s_pulse = nullptr;
	}

	void SetUp() override
	{
		ASSERT_NE(s_pulse, nullptr);
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program, {&DatabaseSchema::History}));
		m_bob = StartPeer("bob", "Bob");
		ASSERT_NE(m_bob, nullptr);
		ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice")));
		m_lines = m_frame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr);
	}

	void TearDown() override
	{
		m_frame.reset();
		m_bob.reset();
		m_carol.reset();
		m_program.Close();
		m_rig.stop();
	}

	std::unique_ptr<PeerClient> StartPeer(const std::string &name, const std::string &display)
	{
		auto peer = std::make_unique<PeerClient>(name);
		if (!peer->start()) {
			ADD_FAILURE() << peer->error();
			return nullptr;
		}
		if (!peer->registerUser(name, KamailioRig::password(name), display)) {
			ADD_FAILURE() << peer->transcript();
			return nullptr;
		}
		return peer;
	}

	void Click(UINT id)
	{
		CWnd *button = m_lines->GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		m_lines->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->m_hWnd));
	}

	// A click on a check box: its state flips, then its handler runs.
	void Toggle(UINT id)
	{
		auto *box = dynamic_cast<CSkinButton *>(m_lines->GetDlgItem(int(id)));
		ASSERT_NE(box, nullptr) << id;
		box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
		Click(id);
	}

	// The peer's next line matching pattern after its previous match; the event loop runs meanwhile, so the
	// window handles its SDK events.
	static bool Saw(PeerClient &peer, const std::string &pattern)
	{
		// The match is taken once: the wait asks more than once.
		bool found = false;
		return WaitUntil([&] { return found = found || peer.waitFor(pattern, 20ms).has_value(); }, kWaitMs);
	}

	bool Connected(int line)
	{
		return WaitUntil([&] { return m_lines->GetSession(line).m_info.m_startTick != 0; }, kWaitMs);
	}

	// alice dials number on the active line; the peer answers and the call connects.
	void CallAndConnect(PeerClient &peer, const CString &number, int line)
	{
		ASSERT_TRUE(peer.command("autoanswer on"));
		m_lines->SetComboText(number);
		Click(W::IDC_BTN_DIAL);
		ASSERT_TRUE(Saw(peer, "^call-state StreamsRunning")) << peer.transcript();
		ASSERT_TRUE(Connected(line)) << Utf8FromCString(m_lines->GetSession(line).GetStatusText());
	}

	int HistoryRows()
	{
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		if (!theDatabase().Query("select * from History", table, count, columns, error))
			return -1;
		TavSQL::FreeTable(table);
		return count;
	}

	// The peer's recording of what it heard, once its call has ended (the file is closed then).
	static ::testing::AssertionResult Heard(PeerClient &peer, WavFile &heard)
	{
		const std::string path = peer.runDir() + "/incoming-audio.wav";
		if (!WaitUntil([&] { return heard.load(path) && heard.seconds() > 0.5; }, kWaitMs))
			return ::testing::AssertionFailure() << "nothing recorded at " << path << ": " << heard.error();
		return ::testing::AssertionSuccess();
	}

	static PulseRig *s_pulse;
	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	std::unique_ptr<PeerClient> m_carol;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	CCallPhonesWnd *m_lines = nullptr;
};

PulseRig *ControlsRig::s_pulse = nullptr;

TEST_F(ControlsRig, HoldAndResumeAreSeenByThePeer)
{
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));
	Toggle(W::IDC_CHK_HOLD);
	EXPECT_TRUE(m_lines->GetSession(1).IsHeld());
	ASSERT_TRUE(Saw(*m_bob, "^call-state PausedByRemote")) << m_bob->transcript();
	Toggle(W::IDC_CHK_HOLD);
	EXPECT_FALSE(m_lines->GetSession(1).IsHeld());
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning")) << m_bob->transcript();
	EXPECT_EQ(Utf8FromCString(m_lines->GetSession(1).GetStatusText()),
	          Utf8FromCString(theStrings().Get(L"CALL_WND", 30004)));
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
}

TEST_F(ControlsRig, WhileHeldNeitherSideHearsTheOther)
{
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));
	// bob's recording starts with his streams: its time runs from here.
	const auto start = std::chrono::steady_clock::now();
	auto now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
	ASSERT_TRUE(s_pulse->startHearing());
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    WavFile speaker;
		    return s_pulse->heard(speaker) && HasChime(speaker);
	    },
	    kWaitMs))
	    << "alice never heard bob before the hold";
	const double held = now();
	Toggle(W::IDC_CHK_HOLD);
	ASSERT_TRUE(Saw(*m_bob, "^call-state PausedByRemote")) << m_bob->transcript();
	RunEventsFor(int(kSettleSeconds * 1000));
	ASSERT_TRUE(s_pulse->startHearing());
	RunEventsFor(3000);
	WavFile speaker;
	ASSERT_TRUE(s_pulse->heard(speaker));
	EXPECT_GT(speaker.seconds(), 2.0);
	EXPECT_LT(PeakShare(speaker, kChimeHz[0], 0, speaker.seconds()), kSilentShare) << "alice hears bob while held";
	EXPECT_LT(PeakShare(speaker, kChimeHz[1], 0, speaker.seconds()), kSilentShare) << "alice hears bob while held";

	// Taken off hold, each hears the other again.
	Toggle(W::IDC_CHK_HOLD);
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning")) << m_bob->transcript();
	ASSERT_TRUE(s_pulse->startHearing());
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    WavFile again;
		    return s_pulse->heard(again) && HasChime(again);
	    },
	    kWaitMs))
	    << "alice does not hear bob after the hold";
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();

	WavFile bob;
	ASSERT_TRUE(Heard(*m_bob, bob));
	ASSERT_GT(bob.seconds(), held) << "bob's recording ends before the hold";
	EXPECT_GT(PeakShare(bob, kMicrophoneHz, 0.5, held), kToneShare) << "bob heard alice before the hold";
}

TEST_F(ControlsRig, BlindTransferHandsTheCallToATargetThatAnswers)
{
	m_carol = StartPeer("carol", "Carol");
	ASSERT_NE(m_carol, nullptr);
	ASSERT_TRUE(m_carol->command("autoanswer on"));
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));

	Toggle(W::IDC_CHK_TRANSFER);
	ASSERT_TRUE(Saw(*m_bob, "^call-state PausedByRemote")) << m_bob->transcript();
	m_lines->SetComboText(L" carol ");
	Toggle(W::IDC_CHK_TRANSFER);
	ASSERT_TRUE(Saw(*m_bob, "^referred sip:carol@")) << Utf8FromCString(m_lines->GetSession(1).GetStatusText()) << "\n"
	                                                 << m_bob->transcript();
	ASSERT_TRUE(Saw(*m_carol, "^call-state StreamsRunning")) << m_carol->transcript();
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsFree(); }, kWaitMs))
	    << Utf8FromCString(m_lines->GetSession(1).GetStatusText());
	EXPECT_EQ(Utf8FromCString(m_lines->GetSession(1).GetStatusText()),
	          Utf8FromCString(theStrings().Get(L"CALL_WND", 30021)));
	EXPECT_EQ(HistoryRows(), 0) << "a transferred call leaves no history entry";
}

TEST_F(ControlsRig, TransferRequestFromThePeerIsFollowed)
{
	m_carol = StartPeer("carol", "Carol");
	ASSERT_NE(m_carol, nullptr);
	ASSERT_TRUE(m_carol->command("autoanswer on"));
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));

	ASSERT_TRUE(m_bob->command("transfer sip:carol@127.0.0.1"));
	ASSERT_TRUE(Saw(*m_carol, "^incoming sip:alice@")) << m_carol->transcript();
	ASSERT_TRUE(Saw(*m_carol, "^call-state StreamsRunning")) << m_carol->transcript();
	// The new call took line 2; once it connected, the call that asked for it ended.
	ASSERT_TRUE(Connected(2)) << Utf8FromCString(m_lines->GetSession(2).GetStatusText());
	EXPECT_EQ(m_lines->GetActiveLine(), 2);
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsFree(); }, kWaitMs));
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_carol, "^call-state (End|Released)")) << m_carol->transcript();
}

TEST_F(ControlsRig, ConferenceLetsEachPeerHearTheOther)
{
	// Both peers play the same chime and alice's microphone a steady tone: a chime a peer hears can only have come
	// from the other peer through the mix.
	m_carol = StartPeer("carol", "Carol");
	ASSERT_NE(m_carol, nullptr);
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));
	m_lines->SelectLine(2);
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_carol, L"carol", 2));

	Toggle(W::IDC_CHK_CONFERENCE);
	EXPECT_EQ(m_lines->GetConference().GetCount(), 2);
	EXPECT_FALSE(m_lines->GetSession(1).IsHeld());
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning")) << "bob is taken off hold: " << m_bob->transcript();
	ASSERT_TRUE(m_lines->GetSession(1).IsActive() && m_lines->GetSession(2).IsActive());
	// Long enough for a few chimes to cross the mix.
	RunEventsFor(6000);
	Click(W::IDC_BTN_HANGUP);
	m_lines->SelectLine(1);
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
	ASSERT_TRUE(Saw(*m_carol, "^call-state (End|Released)")) << m_carol->transcript();
	for (PeerClient *peer : {m_bob.get(), m_carol.get()}) {
		WavFile heard;
		ASSERT_TRUE(Heard(*peer, heard));
		EXPECT_TRUE(heard.hasTones({kChimeHz[0]}, kMixedShare, 0.1) && heard.hasTones({kChimeHz[1]}, kMixedShare, 0.1))
		    << peer->transcript() << " never heard the other peer";
		EXPECT_TRUE(heard.hasTones({kMicrophoneHz}, kMixedShare, 0.1)) << peer->transcript() << " never heard alice";
	}
}

TEST_F(ControlsRig, RecordingWritesOneWavFilePerCallWithBothSides)
{
	const std::string folder = m_program.home.path("recordings/new");
	ASSERT_FALSE(std::filesystem::exists(folder));
	theOptions().recordFolder = folder;
	Toggle(W::IDC_CHK_RECORD);
	for (int call = 0; call < 2; ++call) {
		SCOPED_TRACE(call);
		ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));
		RunEventsFor(3000);
		Click(W::IDC_BTN_HANGUP);
		ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
	}
	std::vector<std::string> files;
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    files.clear();
		    std::error_code ec;
		    for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
			    files.push_back(entry.path().string());
		    return files.size() == 2;
	    },
	    kWaitMs))
	    << files.size() << " files in " << folder;
	for (const std::string &file : files) {
		SCOPED_TRACE(file);
		WavFile wav;
		ASSERT_TRUE(wav.load(file)) << wav.error();
		EXPECT_GT(wav.seconds(), 1.0);
		EXPECT_TRUE(HasTone(wav, kMicrophoneHz)) << "the program's own side";
		EXPECT_TRUE(HasChime(wav)) << "the peer's side";
	}
}

} // namespace
