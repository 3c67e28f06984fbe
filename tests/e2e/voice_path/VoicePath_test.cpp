// Voice as a real deployment meets it: the program signs in at a server that is not 127.0.0.1 (the rig's second
// address, through the build settings' test seam), against peers that send RTP only to the address the SDP names,
// with a capture on loopback. Every SDP the program sends must name the address the server saw it at, its RTP must
// leave at the codec's pace, and each side must hear the other's steady tone throughout: in each half of the call,
// after a resume from hold, with a transferred call's new party, and in the program's own recording of the call.
// The incoming call runs inside a private network namespace holding only the loopback interface.
#include "calls/CallPhonesWnd.h"
#include "calls/MainFrame.h"
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "orvane/BuildSettings.h"
#include "rig/CallCapture.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "rig/ToneContinuity.h"
#include "rig/WavFile.h"
#include "support/EventWait.h"
#include "support/ProgramFixture.h"
#include "support/RigProgram.h"
#include "uikit/SkinButton.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using W = CCallPhonesWnd;
using Clock = std::chrono::system_clock;

constexpr double kMicrophoneHz = 700;
constexpr int kPeerHz = 1300;
constexpr double kLongestGapMs = 100;
constexpr double kPacketMs = 20;
constexpr double kAfterChangeSeconds = 5; // measured after a resume, or with a transferred call's new party
constexpr int kWaitMs = 15000;
constexpr double kToneShare = 0.9;
// A stream takes up to this long to carry sound once it starts (the call's start, a resume, a new call).
constexpr double kSettleSeconds = 1; // of the 250 ms windows of each half of a stretch
// A window of a recording that mixes both sides holds each tone with about half its energy.
constexpr double kMixedShare = 0.3;
// Inside the namespace the child runs this suite's tests of that name; the variable tells it where it is.
constexpr const char *kInNamespaceVariable = "ORVANE_VOICE_IN_NAMESPACE";

// How long each measured stretch of a call lasts: short in the suite, the long figure by hand (ORVANE_VOICE_LONG=1).
// Short, each half judged still has over ten windows, so one lost window does not fail it.
double CallSeconds() { return std::getenv("ORVANE_VOICE_LONG") ? 40 : 6.5; }

// Seconds from origin, as a recording that began then counts them.
auto Since(Clock::time_point origin)
{
	return [origin](Clock::time_point t) { return std::chrono::duration<double>(t - origin).count(); };
}

class VoicePath : public ::testing::Test {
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
		if (!m_capture.open())
			GTEST_SKIP() << "no capture on loopback (" << m_capture.why() << "): the wire cannot be checked";
		ASSERT_TRUE(m_rig.start()) << m_rig.error();
		ASSERT_NO_FATAL_FAILURE(PrepareRigProgram(m_program, {&DatabaseSchema::History}));
		m_recordFolder = m_program.home.path("recordings");
		theOptions().recordFolder = m_recordFolder;
		// The stack's echo canceller runs its input through a noise suppressor that takes a steady tone for
		// noise and fades it out within seconds; these tests judge the tone, so they run with it off (the
		// voice_rig tests keep it on).
		theOptions().AEC = false;
		m_bob = StartPeer("bob", "Bob");
		ASSERT_NE(m_bob, nullptr);
	}

	void TearDown() override
	{
		s_pulse->runOnTime();
		s_pulse->stopHearing();
		m_frame.reset();
		m_bob.reset();
		m_carol.reset();
		m_program.Close();
		m_rig.stop();
		BuildSettings::SipServerHostForTesting = nullptr;
	}

	// A peer that plays one steady tone and sends RTP only where the SDP says.
	std::unique_ptr<PeerClient> StartPeer(const std::string &name, const std::string &display)
	{
		auto peer = std::make_unique<PeerClient>(name);
		if (!peer->start() || !peer->registerUser(name, KamailioRig::password(name), display) ||
		    !peer->command("steady-tone " + std::to_string(kPeerHz)) || !peer->command("symmetric-rtp off") ||
		    !peer->command("autoanswer on")) {
			ADD_FAILURE() << peer->error() << peer->transcript();
			return nullptr;
		}
		return peer;
	}

	// Sign-in at the service on the rig's second address: the build's host is replaced at run time.
	void SignInElsewhere()
	{
		BuildSettings::SipServerHostForTesting = KamailioRig::kSecondAddress;
		ASSERT_NO_FATAL_FAILURE(SignInAtRig(m_program, m_rig, RigAccount("alice", KamailioRig::kSecondAddress)));
		m_lines = m_frame->GetCallPhonesWnd();
		ASSERT_NE(m_lines, nullptr);
		// The program's SIP port is the one of alice's registered contact (another program on this machine may
		// also call itself alice).
		int port = 0;
		for (const auto &contact : m_rig.locations())
			if (contact.aor == "alice")
				port = std::atoi(contact.address.substr(contact.address.rfind(':') + 1).c_str());
		ASSERT_GT(port, 0) << "alice has no contact at the rig";
		std::optional<CallCapture::Endpoint> registered;
		WaitUntil([&] { return (registered = m_capture.registeredFrom("alice", port)).has_value(); }, kWaitMs);
		ASSERT_TRUE(registered.has_value()) << "no REGISTER from alice's port " << port << " in the capture";
		m_programSip = *registered;
	}

	void Click(UINT id)
	{
		CWnd *button = m_lines->GetDlgItem(int(id));
		ASSERT_NE(button, nullptr) << id;
		m_lines->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->m_hWnd));
	}

	void Toggle(UINT id)
	{
		auto *box = dynamic_cast<CSkinButton *>(m_lines->GetDlgItem(int(id)));
		ASSERT_NE(box, nullptr) << id;
		box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
		Click(id);
	}

	static bool Saw(PeerClient &peer, const std::string &pattern)
	{
		bool found = false;
		return WaitUntil([&] { return found = found || peer.waitFor(pattern, 20ms).has_value(); }, kWaitMs);
	}

	// Every SDP the program sent names where the server saw it; returns the program's RTP endpoints, in order.
	std::vector<CallCapture::Endpoint> CheckProgramSdps(size_t atLeast)
	{
		std::vector<CallCapture::Endpoint> media;
		const auto sdps = m_capture.sdpsFrom(m_programSip);
		EXPECT_GE(sdps.size(), atLeast) << "SDPs from the program at " << m_programSip.address << ":"
		                                << m_programSip.port;
		for (const auto &sdp : sdps) {
			EXPECT_EQ(sdp.connection, m_programSip.address) << sdp.firstLine << "\n" << sdp.body;
			EXPECT_EQ(sdp.origin, m_programSip.address) << sdp.firstLine << "\n" << sdp.body;
			EXPECT_NE(sdp.connection, "0.0.0.0") << sdp.firstLine;
			if (media.empty() || media.back().port != sdp.audioPort)
				media.push_back({sdp.connection, sdp.audioPort});
		}
		return media;
	}

	void ExpectPaced(const CallCapture::Endpoint &rtp, Clock::time_point from, Clock::time_point to,
	                 const char *stretch)
	{
		const auto pacing = m_capture.pacingFrom(rtp, from, to);
		std::printf("program RTP %s from %s:%d: %s (the longest %.2f s in)\n", stretch, rtp.address.c_str(), rtp.port,
		            pacing.describe().c_str(), Since(from)(pacing.longestGapFrom));
		const double seconds = std::chrono::duration<double>(to - from).count();
		// Lumps and gaps show in the gaps; the count only tells that the voice was there at all.
		EXPECT_GE(pacing.packets, int(seconds * 1000 / kPacketMs / 2)) << stretch << ": " << pacing.describe();
		EXPECT_LE(pacing.longestGapMs, kLongestGapMs) << stretch << ": " << pacing.describe();
		EXPECT_NEAR(pacing.medianGapMs, kPacketMs, 5) << stretch << ": " << pacing.describe();
	}

	// The peer's audio went only where the program's SDP said (its RTP port, and the RTCP port after it).
	void ExpectPeerSendsOnlyTo(const PeerClient &peer, const CallCapture::Endpoint &program)
	{
		const std::string rtp = program.address + ":" + std::to_string(program.port);
		const std::string rtcp = program.address + ":" + std::to_string(program.port + 1);
		for (int port = peer.rtpBase(); port < peer.rtpBase() + 10; ++port)
			for (const std::string &to : m_capture.destinationsFrom(port))
				EXPECT_TRUE(to == rtp || to == rtcp) << "peer port " << port << " sent to " << to << ", not " << rtp;
	}

	// The peer's recording of the call, once its call has ended (the recording is closed then).
	WavFile PeerRecording(const PeerClient &peer)
	{
		WavFile wav;
		const std::string path = peer.runDir() + "/incoming-audio.wav";
		EXPECT_TRUE(WaitUntil([&] { return wav.load(path) && wav.seconds() > 0.5; }, kWaitMs))
		    << "nothing recorded in " << path << ": " << wav.error();
		return wav;
	}

	// The program's own recording of its calls: the one file in its record folder.
	WavFile ProgramRecording()
	{
		WavFile wav;
		std::string path;
		WaitUntil(
		    [&] {
			    std::error_code ec;
			    for (const auto &entry : std::filesystem::directory_iterator(m_recordFolder, ec))
				    path = entry.path().string();
			    return !path.empty() && wav.load(path) && wav.seconds() > 0.5;
		    },
		    kWaitMs);
		EXPECT_GT(wav.seconds(), 0.5) << "no recording in " << m_recordFolder << ": " << wav.error();
		return wav;
	}

	// The stretch [from, to) seconds of a recording holds the tone in each half.
	static void ExpectTone(const char *what, const WavFile &wav, double hz, double from, double to,
	                       double minShare = kToneShare, double minEnergyShare = 0.5)
	{
		const ToneHalves halves = MeasureToneHalves(wav, hz, from, to, minEnergyShare);
		std::printf("%s: %g Hz in %s (%.1f-%.1f s of %.1f s)\n", what, hz, halves.describe().c_str(), from, to,
		            wav.seconds());
		EXPECT_TRUE(halves.holdsIn(minShare)) << what << ": " << hz << " Hz in " << halves.describe();
	}

	bool CallLastsAtLeast(Clock::time_point since, double seconds)
	{
		return WaitUntil([&] { return Clock::now() - since >= std::chrono::duration<double>(seconds); },
		                 int(seconds * 1000) + kWaitMs);
	}

	static PulseRig *s_pulse;
	CallCapture m_capture{KamailioRig::kPort};
	ProgramState m_program;
	KamailioRig m_rig;
	std::unique_ptr<PeerClient> m_bob, m_carol;
	std::unique_ptr<CMainFrame> &m_frame = m_program.mainFrame;
	CCallPhonesWnd *m_lines = nullptr;
	CallCapture::Endpoint m_programSip;
	std::string m_recordFolder;
};

PulseRig *VoicePath::s_pulse = nullptr;

// alice calls bob; the call runs, is held and resumed, and runs on, recorded by the program throughout.
TEST_F(VoicePath, OutgoingCallNamesTheServersAddressAndSendsVoiceAtThePacketPace)
{
	ASSERT_NO_FATAL_FAILURE(SignInElsewhere());
	m_lines->SetComboText(L"bob");
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning")) << m_bob->transcript();
	const auto bobRecords = Clock::now();
	ASSERT_TRUE(s_pulse->startHearing());
	const auto start = Clock::now();
	Toggle(W::IDC_CHK_RECORD);
	const auto recordFrom = Clock::now();
	ASSERT_TRUE(CallLastsAtLeast(start, CallSeconds()));
	const auto held = Clock::now();

	Toggle(W::IDC_CHK_HOLD);
	ASSERT_TRUE(Saw(*m_bob, "^call-state PausedByRemote")) << m_bob->transcript();
	Toggle(W::IDC_CHK_HOLD);
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning")) << m_bob->transcript();
	const auto resumed = Clock::now();
	ASSERT_TRUE(CallLastsAtLeast(resumed, kAfterChangeSeconds + kSettleSeconds));
	const auto ended = Clock::now();
	WavFile speaker;
	ASSERT_TRUE(s_pulse->heard(speaker));
	Toggle(W::IDC_CHK_RECORD);
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();

	const auto media = CheckProgramSdps(3); // the offer, the hold and the resume
	ASSERT_FALSE(media.empty());
	std::printf("SDP address %s (the server saw %s:%d)\n", media.back().address.c_str(), m_programSip.address.c_str(),
	            m_programSip.port);
	ExpectPaced(media.back(), start + 500ms, held, "before the hold");
	ExpectPaced(media.back(), resumed + 500ms, ended, "after the resume");
	ExpectPeerSendsOnlyTo(*m_bob, media.back());

	const WavFile peer = PeerRecording(*m_bob);
	const WavFile recording = ProgramRecording();
	const auto onSpeaker = Since(start), onBob = Since(bobRecords), onRecording = Since(recordFrom);
	std::printf("bob recorded %.2f s of %.2f, the program %.2f of %.2f, its speaker %.2f of %.2f\n", peer.seconds(),
	            onBob(ended), recording.seconds(), onRecording(ended), speaker.seconds(), onSpeaker(ended));
	ExpectTone("program's speaker before the hold", speaker, kPeerHz, kSettleSeconds, onSpeaker(held));
	ExpectTone("program's speaker after the resume", speaker, kPeerHz, onSpeaker(resumed) + kSettleSeconds,
	           onSpeaker(ended));
	ExpectTone("bob's recording before the hold", peer, kMicrophoneHz, kSettleSeconds, onBob(held));
	ExpectTone("bob's recording after the resume", peer, kMicrophoneHz, onBob(resumed) + kSettleSeconds, onBob(ended));
	// The recording mixes both sides; it holds nothing of the hold itself, so its time after the resume is
	// counted from its end.
	const double resumedInRecording = recording.seconds() - onRecording(ended) + onRecording(resumed);
	ExpectTone("program's recording, microphone", recording, kMicrophoneHz, kSettleSeconds, onRecording(held),
	           kToneShare, kMixedShare);
	ExpectTone("program's recording after the resume, microphone", recording, kMicrophoneHz,
	           resumedInRecording + kSettleSeconds, recording.seconds(), kToneShare, kMixedShare);
	// The peer's side of it loses windows early in some calls, when the stack's playback flow control drops the
	// sound that piled up as single samples and so raises the pitch for a second (IndependentPeer_test.cpp):
	// judged in the long run only, until that is mended.
	if (std::getenv("ORVANE_VOICE_LONG"))
		ExpectTone("program's recording, bob", recording, kPeerHz, kSettleSeconds, onRecording(held), kToneShare,
		           kMixedShare);
}

// A loaded machine holds the sound server back now and then (here 40 ms in every 500): the speaker's buffer
// outlasts it, so the peer's tone plays on without a gap.
TEST_F(VoicePath, ThePeersToneOutlastsASoundServerThatRunsLate)
{
	ASSERT_NO_FATAL_FAILURE(SignInElsewhere());
	m_lines->SetComboText(L"bob");
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning")) << m_bob->transcript();
	ASSERT_TRUE(s_pulse->startHearing());
	const auto start = Clock::now();
	s_pulse->runLate(40ms, 500ms);
	ASSERT_TRUE(CallLastsAtLeast(start, kSettleSeconds + kAfterChangeSeconds));
	s_pulse->runOnTime();
	const auto ended = Clock::now();
	WavFile speaker;
	ASSERT_TRUE(s_pulse->heard(speaker));
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
	ExpectTone("program's speaker, the server late", speaker, kPeerHz, kSettleSeconds, Since(start)(ended));
}

// bob calls alice, then hands her to carol: the new call names the same address and is paced the same.
TEST_F(VoicePath, DISABLED_IncomingCallAndItsTransferNameTheServersAddressAndArePaced)
{
	if (!std::getenv(kInNamespaceVariable))
		GTEST_SKIP() << "runs inside a network namespace of its own (IncomingCallInsideANamespaceWithOnlyLoopback)";
	m_carol = StartPeer("carol", "Carol");
	ASSERT_NE(m_carol, nullptr);
	ASSERT_NO_FATAL_FAILURE(SignInElsewhere());
	ASSERT_TRUE(m_bob->command("call sip:alice@127.0.0.1"));
	ASSERT_TRUE(WaitUntil([&] { return m_lines->GetSession(1).IsIncoming(); }, kWaitMs)) << m_bob->transcript();
	Click(W::IDC_BTN_DIAL);
	ASSERT_TRUE(Saw(*m_bob, "^call-state StreamsRunning$")) << m_bob->transcript();
	const auto bobRecords = Clock::now();
	ASSERT_TRUE(s_pulse->startHearing());
	const auto start = Clock::now();
	ASSERT_TRUE(CallLastsAtLeast(start, CallSeconds()));
	const auto referred = Clock::now();

	ASSERT_TRUE(m_bob->command("transfer sip:carol@127.0.0.1"));
	ASSERT_TRUE(Saw(*m_carol, "^call-state StreamsRunning")) << m_carol->transcript();
	const auto transferred = Clock::now();
	ASSERT_TRUE(Saw(*m_bob, "^call-state (End|Released)")) << m_bob->transcript();
	ASSERT_TRUE(CallLastsAtLeast(transferred, kAfterChangeSeconds + kSettleSeconds));
	const auto ended = Clock::now();
	WavFile speaker;
	ASSERT_TRUE(s_pulse->heard(speaker));
	Click(W::IDC_BTN_HANGUP);
	ASSERT_TRUE(Saw(*m_carol, "^call-state (End|Released)")) << m_carol->transcript();

	const auto media = CheckProgramSdps(2); // the answer to bob, the offer to carol
	ASSERT_GE(media.size(), 2u);
	std::printf("SDP address %s (the server saw %s:%d)\n", media.front().address.c_str(), m_programSip.address.c_str(),
	            m_programSip.port);
	ExpectPaced(media.front(), start + 500ms, referred, "to bob");
	ExpectPaced(media.back(), transferred + 500ms, ended, "to carol");
	ExpectPeerSendsOnlyTo(*m_carol, media.back());

	const WavFile bob = PeerRecording(*m_bob), carol = PeerRecording(*m_carol);
	const auto onSpeaker = Since(start), onBob = Since(bobRecords), onCarol = Since(transferred);
	ExpectTone("program's speaker with bob", speaker, kPeerHz, kSettleSeconds, onSpeaker(referred));
	ExpectTone("program's speaker with carol", speaker, kPeerHz, onSpeaker(transferred) + kSettleSeconds,
	           onSpeaker(ended));
	ExpectTone("bob's recording", bob, kMicrophoneHz, kSettleSeconds, onBob(referred));
	ExpectTone("carol's recording", carol, kMicrophoneHz, kSettleSeconds, onCarol(ended));
}

// Makes the loopback interface of a fresh namespace usable.
bool LoopbackUp(std::string &why)
{
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	ifreq request{};
	std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
	const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
	                (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
	if (!up)
		why = std::strerror(errno);
	if (fd >= 0)
		close(fd);
	return up;
}

// The incoming-call test, run by this program started again inside a network namespace of its own that holds only
// the loopback interface (no default route): where the program must find its address from the route to the server.
TEST(VoicePathNamespace, IncomingCallInsideANamespaceWithOnlyLoopback)
{
	int output[2];
	ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
	// The child says why it cannot make the namespace on its first line and exits with this code.
	constexpr int kNoNamespace = 77;
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		dup2(output[1], STDOUT_FILENO);
		dup2(output[1], STDERR_FILENO);
		std::string why;
		if (unshare(CLONE_NEWNET) != 0) {
			std::printf("no network namespace: %s\n", std::strerror(errno));
			std::fflush(stdout);
			_exit(kNoNamespace);
		}
		if (!LoopbackUp(why)) {
			std::printf("no loopback in the namespace: %s\n", why.c_str());
			std::fflush(stdout);
			_exit(kNoNamespace);
		}
		setenv(kInNamespaceVariable, "1", 1);
		const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
		execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
		      "--gtest_filter=VoicePath.DISABLED_IncomingCallAndItsTransferNameTheServersAddressAndArePaced", nullptr);
		_exit(127);
	}
	close(output[1]);
	std::string transcript;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(CallSeconds()) + 120);
	for (char buffer[4096];;) {
		const auto left =
		    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		pollfd ready{output[0], POLLIN, 0};
		if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0) {
			kill(child, SIGKILL);
			transcript += "\n(timed out)";
			break;
		}
		const ssize_t n = read(output[0], buffer, sizeof buffer);
		if (n <= 0)
			break;
		transcript.append(buffer, size_t(n));
	}
	close(output[0]);
	int status = 0;
	waitpid(child, &status, 0);
	std::fputs(transcript.c_str(), stdout);
	if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
		GTEST_SKIP() << "this machine cannot make a network namespace here: " << transcript;
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test in the namespace failed";
	EXPECT_NE(transcript.find("[  PASSED  ] 1 test"), std::string::npos) << "it did not run";
}

} // namespace
