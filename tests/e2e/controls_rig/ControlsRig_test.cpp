// The call controls of the real main window signed in as alice at the rig, with bob and carol as real peers and a
// private sound server whose microphone plays a steady tone: hold, blind transfer, a transfer request from the
// peer, a three-party conference and recording, each seen (or heard) at the other side.
#include "ControlsRigFixture.h"

namespace {

using namespace controls_rig;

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
	// And bob has had a second of alice's microphone (the chime can come within half a second).
	constexpr double kHoldAfterSeconds = 1.5;
	ASSERT_TRUE(WaitUntil([&] { return now() >= kHoldAfterSeconds; }, kWaitMs));
	const double held = now();
	Toggle(W::IDC_CHK_HOLD);
	ASSERT_TRUE(Saw(*m_bob, "^call-state PausedByRemote")) << m_bob->transcript();
	// What alice hears from the hold on, once the change has settled, for long enough to hold a chime or two.
	ASSERT_TRUE(s_pulse->startHearing());
	WavFile speaker;
	ASSERT_TRUE(WaitUntil([&] { return s_pulse->heard(speaker) && speaker.seconds() > kSettleSeconds + kHeldSeconds; },
	                      kWaitMs));
	EXPECT_LT(PeakShare(speaker, kChimeHz[0], kSettleSeconds, speaker.seconds()), kSilentShare)
	    << "alice hears bob while held";
	EXPECT_LT(PeakShare(speaker, kChimeHz[1], kSettleSeconds, speaker.seconds()), kSilentShare)
	    << "alice hears bob while held";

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
	// Long enough for a few chimes to cross the mix: each peer has received that much of it.
	ASSERT_TRUE(ReceivesMore(*m_bob, kMixPackets)) << m_bob->transcript();
	ASSERT_TRUE(ReceivesMore(*m_carol, kMixPackets)) << m_carol->transcript();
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
		ASSERT_TRUE(ReceivesMore(*m_bob, kRecordedPackets)) << m_bob->transcript();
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

// The stretches of a recording, a tenth of a second each, in which hz is present (true) or absent (false); the
// ones in between count as neither and are left out.
std::vector<bool> ToneStretches(const WavFile &wav, double hz)
{
	std::vector<bool> stretches;
	const size_t window = size_t(wav.sampleRate() / 10);
	for (size_t start = 0; window && start + window <= size_t(wav.seconds() * wav.sampleRate()); start += window) {
		const double share = wav.toneShare(hz, start, window);
		if (share > kToneShare)
			stretches.push_back(true);
		else if (share < kSilentShare)
			stretches.push_back(false);
	}
	return stretches;
}

// Whether the stretches hold the tone, then at least silentCount without it, then the tone again.
bool ToneGoesAndComesBack(const std::vector<bool> &stretches, size_t silentCount)
{
	const auto first = std::find(stretches.begin(), stretches.end(), true);
	for (auto it = first; it != stretches.end();) {
		const auto silenceStart = std::find(it, stretches.end(), false);
		const auto silenceEnd = std::find(silenceStart, stretches.end(), true);
		if (silenceEnd != stretches.end() && size_t(silenceEnd - silenceStart) >= silentCount)
			return true;
		it = silenceEnd;
	}
	return false;
}

TEST_F(ControlsRig, MutingTheMicrophoneTakesTheProgramsVoiceFromThePeerUntilUnmuted)
{
	ASSERT_NO_FATAL_FAILURE(CallAndConnect(*m_bob, L"bob", 1));
	ASSERT_TRUE(ReceivesMore(*m_bob, kMuteStretchPackets)) << m_bob->transcript();
	Toggle(W::IDC_CHK_MUTEMIC);
	ASSERT_TRUE(ReceivesMore(*m_bob, kMuteStretchPackets)) << "the call goes on while muted: " << m_bob->transcript();
	Toggle(W::IDC_CHK_MUTEMIC);
	ASSERT_TRUE(ReceivesMore(*m_bob, kMuteStretchPackets)) << m_bob->transcript();
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();

	WavFile bob;
	ASSERT_TRUE(Heard(*m_bob, bob));
	// Most of the muted stretch is silent at bob (the switch takes a moment either way).
	const size_t silentStretches = size_t(kMuteStretchPackets * 0.02 * 10 / 2);
	EXPECT_TRUE(ToneGoesAndComesBack(ToneStretches(bob, kMicrophoneHz), silentStretches))
	    << "bob's recording of " << bob.seconds() << " s does not lose alice's tone while muted and get it back";
}

} // namespace
