// The main window signed in as alice at the rig, with bob (and carol, when a test starts her) as real peers and a
// private sound server whose microphone plays a steady tone: what the call-control and video tests share.
#pragma once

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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace controls_rig {

using namespace std::chrono_literals;
using W = CCallPhonesWnd;

constexpr double kMicrophoneHz = 1000;                 // what the program's microphone picks up
const std::vector<double> kChimeHz = {523.25, 659.25}; // the two notes a peer plays, one after the other
constexpr double kToneShare = 0.6;                     // of a window's energy at the tone's frequency
constexpr double kMixedShare = 0.3;                    // the same in a mix of two voices
constexpr int kWaitMs = 15000;

inline bool HasTone(const WavFile &wav, double hz) { return wav.hasTones({hz}, kToneShare, 0.1); }
inline bool HasChime(const WavFile &wav) { return HasTone(wav, kChimeHz[0]) && HasTone(wav, kChimeHz[1]); }

// The strongest share of hz in any tenth of a second between from and to (seconds into the recording).
inline double PeakShare(const WavFile &wav, double hz, double from, double to)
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
// How long a stretch of the held call alice listens to (a peer's chime repeats within it).
constexpr double kHeldSeconds = 2.5;
// Voice packets (20 ms each) a peer receives: through the conference mix (a few chimes), and per recorded call
// (past the peer's second chime: its count moves in steps of its reports, a second or two apart, and its first
// chime is half covered by alice's tone).
constexpr int kMixPackets = 250;
constexpr int kRecordedPackets = 250;
// Each stretch of the mute test: before, while and after muted.
constexpr int kMuteStretchPackets = 150;

class ControlsRig : public ::testing::Test {
protected:
	static void SetUpTestSuite() { s_pulse = StartVoiceSuite(kMicrophoneHz).release(); }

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

	// The voice packets peer has received on its call so far; -1 when it cannot tell.
	static int ReceivedPackets(PeerClient &peer)
	{
		if (!peer.send("rtp-stats"))
			return -1;
		const auto line = peer.waitFor("^rtp-stats received ", 2s);
		return line ? std::atoi(line->c_str() + std::strlen("rtp-stats received ")) : -1;
	}

	// Waits until peer has received count more voice packets than it had when asked: count packets of 20 ms
	// are that much of the program's voice, however busy the machine is.
	static bool ReceivesMore(PeerClient &peer, int count)
	{
		const int start = ReceivedPackets(peer);
		int now = start;
		return start >= 0 && WaitUntil([&] { return (now = ReceivedPackets(peer)) >= start + count; }, kWaitMs);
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

	static inline PulseRig *s_pulse = nullptr;
	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	std::unique_ptr<PeerClient> m_carol;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	CCallPhonesWnd *m_lines = nullptr;
};

} // namespace controls_rig
