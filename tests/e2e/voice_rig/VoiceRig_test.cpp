// Voice through the program's own sound devices: the real main window signed in as alice at the rig, a private
// sound server whose microphone plays a steady tone and whose speaker is recorded, and bob as a real peer that
// plays a chime. Each side must hear the other's tone, found by frequency.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/Crypto.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "rig/ToneContinuity.h"
#include "rig/WavFile.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "tavrel/Tavrel.h"
#include "tavrel/private/linphone/PulseLocking.h"
#include "tavrel/private/linphone/PulsePlayback.h"
#include "uikit/UIKit.h"
#include "win/TestSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using W = CCallPhonesWnd;

constexpr double kMicrophoneHz = 1000;                 // what the program's microphone picks up
const std::vector<double> kChimeHz = {523.25, 659.25}; // the two notes the peer plays, one after the other
constexpr double kToneShare = 0.6;                     // of a window's energy at the tone's frequency
constexpr int kWaitMs = 10000;
constexpr double kFirstSeconds = 2;        // of the peer's recording judged for the microphone's tone (at least one)
constexpr double kFirstSecondsShare = 0.6; // of its windows (measured: 7 or 8 of 8)

bool HasTone(const WavFile &wav, double hz) { return wav.hasTones({hz}, kToneShare, 0.1); }

// Where a recording's sound begins (the peer records silence until the first packet arrives), in seconds.
double FirstSound(const WavFile &wav)
{
	const auto &samples = wav.samples();
	const auto loud = std::find_if(samples.begin(), samples.end(), [](short v) { return std::abs(v) > 1000; });
	return double(loud - samples.begin()) / std::max(1, wav.sampleRate());
}

class VoiceRig : public ::testing::Test {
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
		m_bob = std::make_unique<PeerClient>("bob");
		ASSERT_TRUE(m_bob->start()) << m_bob->error();
		ASSERT_TRUE(m_bob->registerUser("bob", KamailioRig::password("bob"), "Bob")) << m_bob->transcript();
	}

	void TearDown() override
	{
		s_pulse->stopHearing();
		m_frame.reset();
		m_bob.reset();
		m_program.Close();
		m_rig.stop();
		BuildSettings::SipServerHostForTesting = nullptr;
	}

	// server: the service's host for this sign-in (the build's is replaced for it).
	void SignIn(const std::string &server)
	{
		m_server = server;
		BuildSettings::SipServerHostForTesting = m_server.c_str();
		theUser() = RigAccount("alice", server);
		ASSERT_TRUE(m_program.CreateMainFrame(ProgramState::SignInTimer::Runs));
		ASSERT_TRUE(WaitUntil([&] { return m_frame->IsRegistered() != 0; }, kWaitMs)) << m_rig.log();
		m_lines = m_frame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr);
	}

	void Click(UINT id)
	{
		CWnd *button = m_lines->GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		m_lines->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->m_hWnd));
	}

	bool BobSaw(const std::string &pattern)
	{
		return WaitUntil([&] { return m_bob->seen(pattern); }, kWaitMs);
	}

	// The line's call timer ("hh:mm:ss" at the end of its time text) has reached seconds.
	bool CallLastsAtLeast(int line, int seconds, int timeoutMs)
	{
		return WaitUntil(
		    [&] {
			    static const std::regex clock("([0-9]+):([0-9]{2}):([0-9]{2})$");
			    std::smatch m;
			    const std::string text = Utf8FromCString(m_lines->GetSession(line).GetTimeText());
			    return std::regex_search(text, m, clock) &&
			           std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]) >= seconds;
		    },
		    timeoutMs);
	}

	// The program's speaker has played both notes of the peer's chime since hearing started.
	bool SpeakerPlaysTheChime()
	{
		return WaitUntil(
		    [&] {
			    WavFile heard;
			    return s_pulse->heard(heard) && HasTone(heard, kChimeHz[0]) && HasTone(heard, kChimeHz[1]);
		    },
		    kWaitMs);
	}

	// Once bob's call has ended (its recording is closed then): bob heard the program's microphone.
	::testing::AssertionResult BobHeardTheMicrophone()
	{
		const std::string path = m_bob->runDir() + "/incoming-audio.wav";
		WavFile heard;
		if (!WaitUntil([&] { return heard.load(path) && heard.seconds() > 0.5; }, kWaitMs))
			return ::testing::AssertionFailure() << "bob recorded nothing: " << heard.error();
		if (!HasTone(heard, kMicrophoneHz))
			return ::testing::AssertionFailure()
			       << "no " << kMicrophoneHz << " Hz in " << heard.seconds() << " s of bob's recording";
		// With the echo canceller on (as here) its noise suppressor fades a steady tone out over some seconds
		// (the voice_path tests judge the tone with it off); the first seconds must still hold it.
		const double from = FirstSound(heard);
		const ToneContinuity first = MeasureTone(heard, kMicrophoneHz, from, from + kFirstSeconds);
		std::printf("bob's recording, the first %g s from %.2f s: %s\n", kFirstSeconds, from, first.describe().c_str());
		if (first.windows < int(1 / kToneWindowSeconds) || first.share() < kFirstSecondsShare)
			return ::testing::AssertionFailure() << kMicrophoneHz << " Hz in the first " << kFirstSeconds
			                                     << " s of bob's recording: " << first.describe();
		return ::testing::AssertionSuccess();
	}

	// The requests Kamailio took from a user, as its log lines "request <method> from <user> ua=[..] type=[..]".
	std::vector<std::string> RequestsFrom(const std::string &user, const std::string &method) const
	{
		std::vector<std::string> lines;
		std::istringstream log(m_rig.log());
		const std::string mark = "request " + method + " from " + user + " ";
		for (std::string line; std::getline(log, line);)
			if (line.find(mark) != std::string::npos)
				lines.push_back(line.substr(line.find(mark)));
		return lines;
	}

	// alice calls bob, who answers; the call runs with voice both ways.
	void CallBobAndHearEachOther()
	{
		ASSERT_TRUE(m_bob->command("autoanswer on"));
		m_lines->SetComboText(L"bob");
		Click(W::IDC_BTN_DIAL);
		ASSERT_TRUE(BobSaw("^audio-codec ")) << m_bob->transcript();
		ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).m_info.m_startTick != 0; }, kWaitMs));
		ASSERT_TRUE(s_pulse->startHearing());
		EXPECT_TRUE(SpeakerPlaysTheChime()) << "the program's speaker never played the peer's chime";
	}

	static PulseRig *s_pulse;
	std::string m_server;
	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	CCallPhonesWnd *m_lines = nullptr;
};

PulseRig *VoiceRig::s_pulse = nullptr;

std::vector<std::string> DeviceNames(TAVREL_HANDLE sdk, bool recording)
{
	std::vector<std::string> names;
	const int count = recording ? Tavrel_getNumOfRecordingDevices(sdk) : Tavrel_getNumOfPlayoutDevices(sdk);
	for (int i = 0; i < count; ++i) {
		char name[512] = {};
		if (recording)
			Tavrel_getRecordingDeviceName(sdk, i, name, sizeof name);
		else
			Tavrel_getPlayoutDeviceName(sdk, i, name, sizeof name);
		names.emplace_back(name);
	}
	return names;
}

TEST_F(VoiceRig, TheSoundServersDevicesComeFirstInTheLists)
{
	SignIn(KamailioRig::kDomain);
	const auto speakers = DeviceNames(m_frame->GetSdkHandle(), false);
	const auto microphones = DeviceNames(m_frame->GetSdkHandle(), true);
	ASSERT_FALSE(speakers.empty());
	ASSERT_FALSE(microphones.empty());
	EXPECT_NE(speakers[0].find(PulseRig::kSpeaker), std::string::npos) << speakers[0];
	EXPECT_NE(microphones[0].find(PulseRig::kMicrophone), std::string::npos) << microphones[0];
	for (const auto &[kind, names] : {std::pair{"speaker", speakers}, std::pair{"microphone", microphones}})
		for (const std::string &name : names)
			std::printf("%s device: %s\n", kind, name.c_str());
}

TEST_F(VoiceRig, OutgoingCallCarriesVoiceBothWaysPastTheNoRtpTimeout)
{
	SignIn(KamailioRig::kDomain);
	CallBobAndHearEachOther();
	// The stack ends a call that receives no RTP for 30 s; this one must still be up at 40.
	ASSERT_TRUE(CallLastsAtLeast(1, 40, 60000)) << Utf8FromCString(m_lines->GetSession(1).GetTimeText());
	EXPECT_TRUE(m_lines->GetSession(1).IsActive());
	EXPECT_FALSE(m_bob->seen("^call-state (End|Error|Released)")) << m_bob->transcript();

	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(BobSaw("^call-state (End|Released)")) << m_bob->transcript();
	EXPECT_TRUE(BobHeardTheMicrophone());

	const auto invites = RequestsFrom("alice", "INVITE");
	ASSERT_FALSE(invites.empty()) << m_rig.log();
	EXPECT_NE(invites[0].find(std::string("ua=[") + CMainFrame::kUserAgent), std::string::npos) << invites[0];
}

TEST_F(VoiceRig, IncomingCallCarriesVoiceBothWays)
{
	SignIn(KamailioRig::kDomain);
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsIncoming(); }, kWaitMs)) << m_bob->transcript();
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(BobSaw("^call-state StreamsRunning$")) << m_bob->transcript();
	ASSERT_TRUE(s_pulse->startHearing());
	EXPECT_TRUE(SpeakerPlaysTheChime()) << "the program's speaker never played the peer's chime";
	// The media thread's sound writes went through the locking definitions, not straight to the library.
	EXPECT_TRUE(PulseLocking::Active());
	EXPECT_GT(PulseLocking::GuardedCalls(), 0);
	// And its playback was connected with the program's buffer, not the stack's.
	EXPECT_TRUE(PulsePlayback::Active());
	EXPECT_GT(PulsePlayback::Connected(), 0);
	ASSERT_TRUE(CallLastsAtLeast(1, 2, kWaitMs)) << Utf8FromCString(m_lines->GetSession(1).GetTimeText()) << "\n"
	                                             << m_bob->transcript();

	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(BobSaw("^call-state (End|Released)")) << m_bob->transcript();
	EXPECT_TRUE(BobHeardTheMicrophone());
	// The call's streams were closed and released (before the hang-up went out) under their loop's lock too.
	EXPECT_EQ(PulseLocking::CallsWithoutLoop(), 0);
}

// A server that is not 127.0.0.1: the SDP must name an address the peer can send to, or nothing is heard.
TEST_F(VoiceRig, ServerOnAnotherLoopbackAddressStillGetsVoiceBothWays)
{
	SignIn(KamailioRig::kSecondAddress);
	CallBobAndHearEachOther();
	ASSERT_TRUE(CallLastsAtLeast(1, 2, kWaitMs));
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(BobSaw("^call-state (End|Released)")) << m_bob->transcript();
	EXPECT_TRUE(BobHeardTheMicrophone());
}

bool AlsaKnowsASoundCard()
{
	std::ifstream in("/proc/asound/cards");
	std::string first;
	return std::getline(in, first) && first.find("no soundcards") == std::string::npos && !first.empty();
}

// No sound server and no sound card: the call still sends RTP (silence), at the codec's pace, so a peer that
// ends calls without RTP keeps it.
TEST_F(VoiceRig, WithNoSoundDeviceACallStillSendsRtp)
{
	if (AlsaKnowsASoundCard())
		GTEST_SKIP() << "this machine has a sound card: the stack would use it";
	const std::string server = s_pulse->server();
	setenv("PULSE_SERVER", ("unix:" + m_program.home.path("no-sound-server")).c_str(), 1);
	SignIn(KamailioRig::kDomain);
	setenv("PULSE_SERVER", server.c_str(), 1);
	ASSERT_TRUE(m_bob->command("autoanswer on"));
	m_lines->SetComboText(L"bob");
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(BobSaw("^audio-codec ")) << m_bob->transcript();
	ASSERT_TRUE(CallLastsAtLeast(1, 3, kWaitMs)) << Utf8FromCString(m_lines->GetSession(1).GetTimeText());
	ASSERT_TRUE(m_bob->command("rtp-stats")) << m_bob->transcript();
	const auto stats = m_bob->waitFor("^rtp-stats received ");
	ASSERT_TRUE(stats.has_value()) << m_bob->transcript();
	// 20 ms packets: 50 a second; a call that sends only key events or nothing has a handful.
	EXPECT_GE(std::stoi(stats->substr(stats->rfind(' ') + 1)), 75) << *stats;
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(BobSaw("^call-state (End|Released)")) << m_bob->transcript();
}

TEST_F(VoiceRig, AReceivedMessageIsAnsweredWithNoDeliveryNotification)
{
	SignIn(KamailioRig::kDomain);
	ASSERT_TRUE(m_bob->command("message sip:alice@127.0.0.1 hello alice"));
	ASSERT_TRUE(BobSaw("^message-state Delivered")) << m_bob->transcript();
	// A notification would leave at once; the program's own message after it marks the end of what to look at.
	const std::string marker = "marker";
	ASSERT_EQ(Tavrel_sendOutOfDialogMessage(m_frame->GetSdkHandle(), "sip:bob@127.0.0.1", "text", "plain",
	                                        marker.c_str(), int(marker.size())),
	          0);
	ASSERT_TRUE(BobSaw("^message sip:alice@127.0.0.1 " + marker)) << m_bob->transcript();
	const auto messages = RequestsFrom("alice", "MESSAGE");
	ASSERT_FALSE(messages.empty()) << m_rig.log();
	for (const std::string &line : messages)
		EXPECT_NE(line.find("type=[text/plain]"), std::string::npos) << "not the program's plain message: " << line;
}

} // namespace
