// orvane-bench-start: what starting and idling cost. Against the rig's server on 127.0.0.1 and a private Xvfb, it
// starts the program (a copy of build/orvane alone in a folder) and liblinphone used directly (DirectAgent.h),
// interleaved round by round, and prints the medians side by side:
//   start -> login window mapped (a folder without an account), start -> main window mapped (an account that
//   signs in by itself), start -> the registrar holds the contact, resident size and mapped shared objects at
//   the login window and signed in idle, CPU and wake-ups per second signed in idle, sign-in start -> the
//   REGISTER's 200 OK, and a call to the rig's answering peer: INVITE -> ACK and 200 OK -> ACK.
// Windows are timed from the X server's MapNotify of a window of their own size (that of their background bitmap
// as the program carries it; another window mapped meanwhile is not taken for them), registration by polling the
// registrar's location table (every 2 ms; a read takes about a millisecond), SIP from a capture on loopback (kernel
// receive times). The program's sign-in starts when its sign-in timer calls CMainFrame::SignIn, taken by a uprobe; the
// direct agent's when it begins to make its core. The program places its call from its main window: the peer's name
// typed and Return, through the X server (xdotool); the direct agent on SIGUSR1. Both run against the same private
// sound server. The first round of each kind warms the files up and is not counted.
//
// Usage: orvane-bench-start [rounds] [idle seconds] [program]   (default 5, 30 and this build's orvane)
// With ORVANE_BENCH_PROFILE=<folder>, each counted call is also recorded by perf (CPU samples and context switches
// with DWARF call graphs, CLOCK_REALTIME) into <folder>/<who>-<round>.data, and calls.txt there lists each call's
// INVITE, 200 OK and ACK times in the same clock, for `perf script --time`.
#include "DirectAgent.h"
#include "MapWatch.h"
#include "ProcessProbe.h"
#include "SipExchange.h"
#include "UprobeClock.h"

#include "core/Crypto.h"
#include "core/DIBSectionLite.h"
#include "core/ProgramObjects.h"
#include "core/SkinBitmapTable.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "rig/KamailioRig.h"
#include "rig/PeerClient.h"
#include "rig/PulseRig.h"
#include "rig/UdpCapture.h"
#include "support/ProgramFixture.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char *kProgramUser = "alice";
constexpr const char *kDirectUser = "carol";
constexpr auto kWindowWait = 30s;
constexpr auto kPeerStartWait = 60s; // a machine under load starts the peer slowly
constexpr auto kRegisterWait = 20s;
constexpr auto kSettle = 3s; // after sign-in, before the idle figures
constexpr auto kExitWait = 10s;
constexpr auto kPollPeriod = 2ms;
constexpr auto kCallWait = 15s;
constexpr const char *kVoipModule = "liborvane-voip.so";
constexpr const char *kProfileVariable = "ORVANE_BENCH_PROFILE";
constexpr const char *kPerf = "/usr/bin/perf";
constexpr double kMicrophoneHz = 440;
// Entered when the sign-in timer fires.
constexpr const char *kSignInFunction = "_ZN10CMainFrame6SignInEv";
// Where Return in the number box dials: CCallPhonesWnd::DialFromComboBox.
constexpr const char *kDialFunction = "_ZN14CCallPhonesWnd16DialFromComboBoxEv";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Column {
	std::vector<double> values;
	std::optional<double> median() const
	{
		if (values.empty())
			return std::nullopt;
		auto v = values;
		std::sort(v.begin(), v.end());
		return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
	}
};

struct Measure {
	const char *name;
	const char *unit;
	const char *target;
	Column direct, program;
};

enum Row {
	LoginMapped,
	MainMapped,
	Registered,
	SignInToOk,
	RssLogin,
	RssIdle,
	ObjectsLogin,
	ObjectsIdle,
	CpuIdle,
	Wakeups,
	ReturnToInvite,
	InviteToAck,
	OkToAck,
	RowCount
};

// A window's size: that of its normal background bitmap, as the program carries it.
struct WindowSize {
	int width = 0, height = 0;
};
WindowSize SizeOfBackground(const char *bitmapFile)
{
	for (size_t i = 0; i < SkinBitmapCount; ++i) {
		CDIBSectionLite dib;
		// The skin names its files without regard to case, as the program looks them up.
		if (strcasecmp(SkinBitmapTable[i].file, bitmapFile) == 0 && dib.CreateFromResource(SkinBitmapTable[i].resource))
			return {dib.GetWidth(), dib.GetHeight()};
	}
	return {};
}
constexpr const char *kLoginBackground = "NEW_LOGIN.bmp";
constexpr const char *kMainBackground = "Main_N.bmp";

int fail(const std::string &why)
{
	std::fprintf(stderr, "orvane-bench-start: %s\n", why.c_str());
	return 1;
}

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
	const auto end = Clock::now() + timeout;
	while (!done()) {
		if (Clock::now() >= end)
			return false;
		std::this_thread::sleep_for(kPollPeriod);
	}
	return true;
}

class Child {
public:
	// argv[0] is the file to run; output goes to log.
	bool Start(const std::vector<std::string> &argv, const std::string &display, const std::string &log)
	{
		m_started = Clock::now();
		m_pid = fork();
		if (m_pid < 0)
			return false;
		if (m_pid == 0) {
			const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
			dup2(out, 1);
			dup2(out, 2);
			setenv("QT_QPA_PLATFORM", "xcb", 1);
			setenv("DISPLAY", display.c_str(), 1);
			std::vector<char *> args;
			for (const auto &a : argv)
				args.push_back(const_cast<char *>(a.c_str()));
			args.push_back(nullptr);
			execv(args[0], args.data());
			_exit(127);
		}
		return true;
	}
	// SIGTERM and a bounded wait, then SIGKILL.
	// The child's wait status; -1 when none was running.
	int End()
	{
		if (m_pid <= 0)
			return -1;
		kill(m_pid, SIGTERM);
		int status = 0;
		if (!waitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, kExitWait)) {
			kill(m_pid, SIGKILL);
			waitpid(m_pid, &status, 0);
		}
		m_pid = -1;
		return status;
	}
	~Child() { End(); }
	pid_t pid() const { return m_pid; }
	Clock::time_point started() const { return m_started; }
	// "runs", or how it ended (reaped then: End() has nothing left to stop).
	std::string State()
	{
		int status = 0;
		if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) != m_pid)
			return m_pid > 0 ? "runs" : "is not running";
		m_pid = -1;
		if (WIFSIGNALED(status))
			return std::string("ended by signal ") + strsignal(WTERMSIG(status));
		return "ended with status " + std::to_string(WEXITSTATUS(status));
	}

private:
	pid_t m_pid = -1;
	Clock::time_point m_started;
};

class Bench {
public:
	Bench(int idleSeconds, const std::string &self, const std::string &program)
	    : m_idle(idleSeconds), m_self(self), m_program(program)
	{
	}

	int Prepare()
	{
		if (!m_loginSize.width || !m_mainSize.width)
			return fail("the windows' sizes cannot be read from the carried skin");
		if (!m_screen.start())
			return fail("Xvfb: " + m_screen.error());
		if (!m_watch.Open(m_screen.display()))
			return fail("cannot listen to " + m_screen.display());
		if (!m_rig.start())
			return fail("server: " + m_rig.error());
		if (!m_sound.start())
			return fail("sound server: " + m_sound.error());
		m_sound.useInThisProcess(); // and in every child
		if (!m_peer.start(kPeerStartWait) ||
		    !m_peer.registerUser(kDirectAgentCallee, KamailioRig::password(kDirectAgentCallee)) ||
		    !m_peer.command("autoanswer on"))
			return fail("peer: " + m_peer.error() + "\n" + m_peer.transcript());
		if (!UdpCapture().open())
			return fail("capture: " + UdpCapture().why());
		fs::create_directories(m_state.home.runtimeDir());
		for (const std::string &folder : {LoginFolder(), m_state.programFolder(), DirectFolder()})
			fs::create_directories(folder);
		// The VoIP module beside the given program goes with it, so a program given by path (an older build kept
		// for comparison) runs with its own module rather than the one this build's program names.
		const fs::path module = fs::path(m_program).parent_path() / kVoipModule;
		for (const std::string &folder : {LoginFolder(), m_state.programFolder()}) {
			fs::copy_file(m_program, folder + "/orvane", fs::copy_options::overwrite_existing);
			if (fs::exists(module))
				fs::copy_file(module, folder + "/" + kVoipModule, fs::copy_options::overwrite_existing);
		}
		SeedAutoLoginAccount();
		if (::testing::Test::HasFailure())
			return fail("the account could not be stored");
		return 0;
	}

	// One round of each kind; false (with the reason printed) when one failed.
	bool Round(bool counted)
	{
		++m_round;
		return LoginRound(counted) && MainRound(counted) && DirectRound(counted);
	}

	void Print(int rounds) const
	{
		std::printf("orvane-bench-start: medians of %d interleaved rounds, idle figures over %d s\n", rounds, m_idle);
		std::printf("%-36s %30s %30s %10s\n", "measure", "liblinphone direct", "orvane", "target");
		for (const Measure &m : m_rows) {
			// The median, then the lowest and highest round: one slow start shows as such.
			auto cell = [&](const Column &c) {
				char text[64] = "-";
				if (const auto v = c.median()) {
					const auto [low, high] = std::minmax_element(c.values.begin(), c.values.end());
					std::snprintf(text, sizeof text, "%.2f %s (%.1f-%.1f)", *v, m.unit, *low, *high);
				}
				return std::string(text);
			};
			std::printf("%-36s %30s %30s %10s\n", m.name, cell(m.direct).c_str(), cell(m.program).c_str(), m.target);
		}
		constexpr size_t kMappingsShown = 12;
		std::printf("\nthe program's resident memory signed in, idle (last round), by mapping:\n");
		for (size_t i = 0; i < std::min(kMappingsShown, m_idleMappings.size()); ++i)
			std::printf("  %-38s %8.1f MB\n", m_idleMappings[i].first.c_str(), m_idleMappings[i].second / 1024.0);
	}

private:
	std::string LoginFolder() const { return m_state.home.path("login"); }
	std::string DirectFolder() const { return m_state.home.path("direct"); }
	std::string Log() const { return m_state.home.path("children.log"); }
	// The children's last lines, for a failure: the folder goes with the bench.
	std::string LogEnd() const
	{
		constexpr std::streamoff kShown = 3000;
		std::ifstream log(Log());
		log.seekg(0, std::ios::end);
		log.seekg(std::max<std::streamoff>(0, std::streamoff(log.tellg()) - kShown));
		return Log() + ", which ends:\n" + std::string(std::istreambuf_iterator<char>(log), {});
	}

	// The account stored as the login window stores a remembered one with automatic login.
	void SeedAutoLoginAccount()
	{
		m_state.UseOwnProgramFolder();
		m_state.FreshOptions();
		m_state.OpenProgramDatabase();
		theApp().LoadOptions();
		UserInfo account;
		account.UserName = kProgramUser;
		account.AuthName = kProgramUser;
		Crypto::Encrypt(KamailioRig::password(kProgramUser), account.Password);
		account.ProxyServer = KamailioRig::kDomain;
		account.ProxyPort = KamailioRig::kPort;
		account.displayName = kProgramUser;
		account.RegVal = 60;
		account.Transport = 0; // UDP, where the rig listens
		account.autoLogin = 1;
		account.XMPPUserName = "true"; // remembered: the password is stored
		account.SIPUri = account.AccountKey();
		theUser() = account;
		theApp().SaveAccount();
		m_state.Close();
	}

	void Add(Row row, bool program, bool counted, double value)
	{
		if (counted)
			(program ? m_rows[row].program : m_rows[row].direct).values.push_back(value);
	}

	bool LoginRound(bool counted)
	{
		m_watch.Drain();
		Child program;
		if (!program.Start({LoginFolder() + "/orvane"}, m_screen.display(), Log()))
			return !fail("fork");
		const auto mapped = m_watch.NextMap(m_loginSize.width, m_loginSize.height, kWindowWait);
		if (!mapped)
			return !fail("no login window; see " + LogEnd());
		Add(LoginMapped, true, counted, ms(*mapped - program.started()));
		std::this_thread::sleep_for(500ms); // its first paint
		Add(RssLogin, true, counted, ProcessProbe::ResidentKb(program.pid()) / 1024.0);
		Add(ObjectsLogin, true, counted, ProcessProbe::MappedObjects(program.pid()));
		return true;
	}

	bool MainRound(bool counted)
	{
		m_watch.Drain();
		UdpCapture capture;
		Child program;
		const std::string file = m_state.programFolder() + "/orvane";
		if (!program.Start({file}, m_screen.display(), Log()))
			return !fail("fork");
		// The sign-in timer fires a second after the window: time enough to attach.
		UprobeClock signIn;
		if (!signIn.Attach(file, kSignInFunction, program.pid()))
			return !fail("uprobe: " + signIn.why());
		const auto mapped = m_watch.NextMap(m_mainSize.width, m_mainSize.height, kWindowWait);
		if (!mapped)
			return !fail("no main window; see " + LogEnd());
		Add(MainMapped, true, counted, ms(*mapped - program.started()));
		const auto ok = SipExchange::RegisteredAt(capture, kProgramUser, kRegisterWait);
		const auto started = signIn.FirstEntry();
		if (!ok || !started)
			return !fail(std::string(started ? "no 200 OK" : "no sign-in") + " for " + kProgramUser + " in round " +
			             std::to_string(m_round) + " (the program " + program.State() + "); see " + LogEnd());
		Add(SignInToOk, true, counted, ms(*ok - *started));
		return SignedInIdle(program, kProgramUser, true, counted, [&] { return DialFromMainWindow(program.pid()); });
	}

	bool DirectRound(bool counted)
	{
		UdpCapture capture;
		Child agent;
		if (!agent.Start({m_self, kDirectAgentArgument, DirectFolder(), kDirectUser}, m_screen.display(), Log()))
			return !fail("fork");
		const auto ok = SipExchange::RegisteredAt(capture, kDirectUser, kRegisterWait);
		long long startedNs = 0;
		if (!ok || !(std::ifstream(DirectFolder() + "/" + kDirectAgentSignInFile) >> startedNs))
			return !fail(std::string("no sign-in or no 200 OK for ") + kDirectUser + "; see " + LogEnd());
		const std::chrono::system_clock::time_point started{
		    std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(startedNs))};
		Add(SignInToOk, false, counted, ms(*ok - started));
		return SignedInIdle(agent, kDirectUser, false, counted, [&] { return kill(agent.pid(), SIGUSR1) == 0; });
	}

	// The peer's name typed into the focused main window and Return, as a user dials.
	bool DialFromMainWindow(pid_t pid) const
	{
		const std::string command = "DISPLAY=" + m_screen.display() + " xdotool search --sync --onlyvisible --pid " +
		                            std::to_string(pid) + " '' windowfocus --sync type " + kDirectAgentCallee + " >>" +
		                            Log() + " 2>&1 && DISPLAY=" + m_screen.display() + " xdotool key Return >>" +
		                            Log() + " 2>&1";
		return std::system(command.c_str()) == 0;
	}

	// perf attached to pid for one call, when asked for; false when it was asked for and could not start.
	bool StartProfile(Child &perf, pid_t pid, const std::string &name)
	{
		const char *folder = std::getenv(kProfileVariable);
		if (!folder)
			return true;
		const std::string data = std::string(folder) + "/" + name + ".data";
		fs::remove(data);
		// The stack's libraries keep no frame pointers: call graphs from the stack's copies (DWARF).
		if (!perf.Start({kPerf, "record", "-q", "--call-graph", "dwarf,16384", "-m", "4096", "-k", "CLOCK_REALTIME",
		                 "-F", "4000", "-e", "cpu-clock", "-e", "context-switches", "-p", std::to_string(pid), "-o",
		                 data},
		                m_screen.display(), Log()))
			return false;
		return waitFor([&] { return fs::exists(data) && fs::file_size(data) > 0; }, kWindowWait);
	}

	void NoteProfiledCall(const std::string &name, SipExchange::Time dialled, const SipExchange::CallTimes &times) const
	{
		const char *folder = std::getenv(kProfileVariable);
		if (!folder)
			return;
		auto seconds = [](SipExchange::Time t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); };
		std::ofstream(std::string(folder) + "/calls.txt", std::ios::app)
		    << std::fixed << std::setprecision(6) << name << " dial " << seconds(dialled) << " invite "
		    << seconds(times.invite) << " ok " << seconds(times.ok) << " ack " << seconds(times.ack) << "\n";
	}

	// A call placed by dial to the answering peer, timed on the wire, then ended by the peer.
	bool TimedCall(const std::function<bool()> &dial, pid_t caller, bool program, bool counted)
	{
		const std::string name = std::string(program ? "orvane-" : "direct-") + std::to_string(m_round);
		Child perf;
		if (counted && !StartProfile(perf, caller, name))
			return !fail("perf did not start; see " + LogEnd());
		UdpCapture capture;
		// The program's dial from the entry of the Return's handler; the direct agent's from the signal.
		UprobeClock dialled;
		if (program && !dialled.Attach(m_state.programFolder() + "/orvane", kDialFunction, caller))
			return !fail("uprobe: " + dialled.why());
		const auto signalled = std::chrono::system_clock::now();
		if (!dial())
			return !fail("the call could not be placed; see " + LogEnd());
		const auto times = SipExchange::TimeCall(capture, kDirectAgentCallee, kCallWait);
		if (!times)
			return !fail("no INVITE, 200 OK and ACK on the wire; see " + LogEnd() + "\n" + m_peer.transcript());
		perf.End();
		const auto from = program ? dialled.FirstEntry() : std::optional(signalled);
		if (!from)
			return !fail("the program's Return did not reach the number box's dial");
		if (counted)
			NoteProfiledCall(name, *from, *times);
		Add(ReturnToInvite, program, counted, ms(times->invite - *from));
		Add(InviteToAck, program, counted, ms(times->ack - times->invite));
		Add(OkToAck, program, counted, ms(times->ack - times->ok));
		if (!m_peer.waitFor("^call-state StreamsRunning", kCallWait) || !m_peer.command("hangup") ||
		    !m_peer.waitFor("^call-state Released", kCallWait))
			return !fail("the peer's call did not run and end:\n" + m_peer.transcript());
		return true;
	}

	// Registration, then the idle figures, a call, then the end with the contact gone again.
	bool SignedInIdle(Child &child, const char *user, bool program, bool counted, const std::function<bool()> &dial)
	{
		if (!waitFor([&] { return m_rig.contactCount(user) > 0; }, kRegisterWait))
			return !fail(std::string(user) + " did not register; see " + LogEnd());
		Add(Registered, program, counted, ms(Clock::now() - child.started()));
		std::this_thread::sleep_for(kSettle);
		Add(RssIdle, program, counted, ProcessProbe::ResidentKb(child.pid()) / 1024.0);
		if (program)
			m_idleMappings = ProcessProbe::ResidentByMapping(child.pid());
		Add(ObjectsIdle, program, counted, ProcessProbe::MappedObjects(child.pid()));
		const double cpu = ProcessProbe::CpuSeconds(child.pid());
		const long switches = ProcessProbe::ContextSwitches(child.pid());
		const auto from = Clock::now();
		std::this_thread::sleep_for(std::chrono::seconds(m_idle));
		const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
		Add(CpuIdle, program, counted, (ProcessProbe::CpuSeconds(child.pid()) - cpu) / seconds * 100);
		Add(Wakeups, program, counted, double(ProcessProbe::ContextSwitches(child.pid()) - switches) / seconds);
		if (!TimedCall(dial, child.pid(), program, counted))
			return false;
		const int status = child.End();
		if (!waitFor([&] { return m_rig.contactCount(user) == 0; }, kRegisterWait)) {
			std::string contacts = "  (it ended with status " + std::to_string(status) + ")\n";
			for (const KamailioRig::Contact &c : m_rig.locations())
				contacts += "  " + c.aor + " " + c.address + "\n";
			return !fail(std::string(user) + " is still registered after its end:\n" + contacts + "see " + LogEnd());
		}
		return true;
	}

	int m_idle;
	std::vector<std::pair<std::string, long>> m_idleMappings;
	int m_round = -1; // 0: the warm-up round
	std::string m_self, m_program;
	ProgramState m_state;
	XvfbServer m_screen;
	MapWatch m_watch;
	const WindowSize m_loginSize = SizeOfBackground(kLoginBackground);
	const WindowSize m_mainSize = SizeOfBackground(kMainBackground);
	KamailioRig m_rig;
	PulseRig m_sound{kMicrophoneHz};
	PeerClient m_peer{kDirectAgentCallee};
	Measure m_rows[RowCount] = {
	    {"start -> login window mapped", "ms", "<= 200 ms", {}, {}},
	    {"start -> main window mapped (auto)", "ms", "<= 250 ms", {}, {}},
	    {"start -> registered at the registrar", "ms", "", {}, {}},
	    {"sign-in timer -> 200 OK", "ms", "<= 100 ms", {}, {}},
	    {"RSS at the login window", "MB", "<= 60 MB", {}, {}},
	    {"RSS signed in, idle", "MB", "<= 80 MB", {}, {}},
	    {"shared objects at the login window", "", "", {}, {}},
	    {"shared objects signed in", "", "", {}, {}},
	    {"CPU signed in, idle", "%", "<= 0.3 %", {}, {}},
	    {"wake-ups signed in, idle", "/s", "", {}, {}},
	    {"Return (dial) -> first INVITE", "ms", "<= 8 ms", {}, {}},
	    {"INVITE -> ACK", "ms", "<= 30 ms", {}, {}},
	    {"200 OK -> ACK", "ms", "", {}, {}},
	};
};

} // namespace

int main(int argc, char **argv)
{
	if (argc == 4 && std::string(argv[1]) == kDirectAgentArgument)
		return RunDirectAgent(argv[2], argv[3]);
	const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 50) : 5;
	const int idle = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 600) : 30;
	// The bench's own Qt (for the program code that stores the account) needs no screen.
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	QApplication application(argc, argv);
	Bench bench(idle, fs::canonical("/proc/self/exe").string(), argc > 3 ? argv[3] : ORVANE_BINARY_DIR "/orvane");
	if (const int error = bench.Prepare())
		return error;
	for (int i = 0; i <= rounds; ++i)
		if (!bench.Round(i > 0))
			return 1;
	bench.Print(rounds);
	return 0;
}
