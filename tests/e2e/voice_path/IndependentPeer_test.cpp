// The peer's voice on the program's speaker when the peer is not our engine: sipp answers, and the rig's own sender
// sends PCMU of a steady tone strictly at its 20 ms pace, only to the address the program's SDP names, with its
// clock on time or a little fast or slow, as real peers' clocks are. The speaker must hold the tone at its pitch.
// In the first call of a process the stack's playback flow control finds over 100 ms too many 5 s into the call;
// dropped as single samples over the next seconds (the stack's default), it raised the pitch (1300 Hz heard as
// 1340-1356 Hz); dropped as whole frames, it is a skip.
// The suite runs the on-time clock (about 8 s); the fast and slow ones by hand (--gtest_also_run_disabled_tests).
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "rig/KamailioRig.h"
#include "rig/PulseRig.h"
#include "rig/RtpToneSender.h"
#include "rig/RunFolder.h"
#include "rig/SippRun.h"
#include "rig/ToneContinuity.h"
#include "rig/WavFile.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char *kCallee = "dave"; // played by sipp
constexpr int kSenderHz = 1300;
constexpr double kSenderMicrophoneHz = 700;
constexpr int kSenderWaitMs = 15000;
constexpr double kSenderSettleSeconds = 1;
const std::filesystem::path kSenderScenarios = std::filesystem::path(__FILE__).parent_path();

struct SenderClock {
	const char *name;
	double rate; // of the sender's clock against ours: 1.005 runs 0.5 % fast
};

// Short in the suite (each half still over ten windows), 40 s by hand (ORVANE_VOICE_LONG=1).
double SenderCallSeconds() { return std::getenv("ORVANE_VOICE_LONG") ? 40 : 6; }

// The address and port of the first SDP in the text (the program's offer, as sipp traced it).
bool OfferedMedia(const std::string &text, std::string &address, int &port)
{
	const size_t c = text.find("c=IN IP4 ");
	const size_t m = text.find("m=audio ");
	if (c == std::string::npos || m == std::string::npos)
		return false;
	std::istringstream(text.substr(c + 9)) >> address;
	port = std::atoi(text.c_str() + m + 8);
	return !address.empty() && port > 0;
}

class IndependentPeer : public ::testing::TestWithParam<SenderClock> {
protected:
	static void SetUpTestSuite() { s_pulse = StartVoiceSuite(kSenderMicrophoneHz).release(); }
	static void TearDownTestSuite()
	{
		delete s_pulse;
		s_pulse = nullptr;
	}
	void TearDown() override
	{
		s_pulse->stopHearing();
		m_sender.stop();
		m_program.Close();
		m_rig.stop();
	}

	static PulseRig *s_pulse;
	KamailioRig m_rig;
	RunFolder m_folder{"orvane-sipp"};
	ProgramState m_program;
	RtpToneSender m_sender;
};

PulseRig *IndependentPeer::s_pulse = nullptr;

TEST_P(IndependentPeer, ThePeersToneKeepsItsPitchOnTheSpeaker)
{
	ASSERT_NE(s_pulse, nullptr);
	ASSERT_TRUE(m_rig.start()) << m_rig.error();
	const int sipPort = SippRun::FreeUdpPort(), rtpPort = SippRun::FreeUdpPort();
	ASSERT_GT(sipPort, 0);
	const std::string server = "127.0.0.1:" + std::to_string(KamailioRig::kPort);
	const auto scenario = [](const char *name) { return (kSenderScenarios / name).string(); };
	{
		SippRun registration(m_folder, scenario("sipp-register.xml"), "register");
		ASSERT_TRUE(registration.start({server, "-s", kCallee, "-au", kCallee, "-ap", KamailioRig::password(kCallee),
		                                "-key", "contact_port", std::to_string(sipPort)}));
		std::optional<int> status;
		WaitUntil([&] { return (status = registration.exited()).has_value(); }, kSenderWaitMs);
		ASSERT_EQ(status, 0) << registration.transcript();
	}
	SippRun callee(m_folder, scenario("sipp-answer.xml"), "answer");
	ASSERT_TRUE(
	    callee.start({"-p", std::to_string(sipPort), "-s", kCallee, "-key", "rtp_port", std::to_string(rtpPort)},
	                 int(SenderCallSeconds()) + 60));

	ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program, {&DatabaseSchema::History}));
	theOptions().AEC = false; // its noise suppressor fades a steady tone (VoicePath_test.cpp)
	ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice")));
	CCallPhonesWnd *lines = m_program.mainFrame->GetCallPhonesWnd();
	ASSERT_NE(lines, nullptr);
	lines->SetComboText(L"dave");
	CWnd *dial = lines->GetDlgItem(int(CCallPhonesWnd::IDC_BTN_DIAL));
	ASSERT_NE(dial, nullptr);
	lines->SendMessage(WM_COMMAND, MAKEWPARAM(CCallPhonesWnd::IDC_BTN_DIAL, BN_CLICKED), LPARAM(dial->m_hWnd));
	ASSERT_TRUE(WaitUntil([&] { return callee.count("ACK sip:") >= 1; }, kSenderWaitMs)) << callee.transcript();

	std::string address;
	int port = 0;
	std::ostringstream traced;
	traced << std::ifstream(callee.messages()).rdbuf();
	ASSERT_TRUE(OfferedMedia(traced.str(), address, port)) << callee.transcript();
	ASSERT_TRUE(m_sender.start(rtpPort, address, port, kSenderHz, GetParam().rate));
	ASSERT_TRUE(s_pulse->startHearing());
	const auto start = std::chrono::steady_clock::now();
	const auto seconds = [&] {
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	};
	WaitUntil([&] { return seconds() >= SenderCallSeconds(); }, int(SenderCallSeconds() * 1000) + kSenderWaitMs);
	const double heardFor = seconds();
	WavFile speaker;
	ASSERT_TRUE(s_pulse->heard(speaker));
	CWnd *hangUp = lines->GetDlgItem(int(CCallPhonesWnd::IDC_BTN_HANGUP));
	ASSERT_NE(hangUp, nullptr);
	lines->SendMessage(WM_COMMAND, MAKEWPARAM(CCallPhonesWnd::IDC_BTN_HANGUP, BN_CLICKED), LPARAM(hangUp->m_hWnd));
	std::optional<int> status;
	WaitUntil([&] { return (status = callee.exited()).has_value(); }, kSenderWaitMs);
	EXPECT_EQ(status, 0) << callee.transcript();

	const ToneHalves halves = MeasureToneHalves(speaker, kSenderHz, kSenderSettleSeconds, heardFor);
	std::printf("speaker, sender %s (%d packets to %s:%d): %d Hz in %s\n", GetParam().name, m_sender.sent(),
	            address.c_str(), port, kSenderHz, halves.describe().c_str());
	EXPECT_TRUE(halves.holdsIn(0.9)) << GetParam().name << ": " << halves.describe();
}

const SenderClock kOnTimeClock[] = {{"OnTime", 1.0}};
const SenderClock kDriftingClocks[] = {{"Fast", 1.005}, {"Slow", 0.995}};
const auto kClockName = [](const auto &info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(SenderClocks, IndependentPeer, ::testing::ValuesIn(kOnTimeClock), kClockName);
INSTANTIATE_TEST_SUITE_P(DISABLED_SenderClocks, IndependentPeer, ::testing::ValuesIn(kDriftingClocks), kClockName);

} // namespace
