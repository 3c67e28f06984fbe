// orvane-bench-contacts: what a large address book costs at sign-in. Against the rig's server on 127.0.0.1 (which
// answers a SUBSCRIBE to a user that is not registered with 404) and a private Xvfb, it starts the program (a copy
// of build/orvane alone in a folder, signing in by itself) with N contacts stored as the contact list stores them,
// for each N given, and prints per size:
//   CContactsWnd::LoadContacts on the window thread (uprobes on its entry and return), the time from its entry
//   until the window thread is idle (its CPU time over a second below 2 %), CPU and wake-ups of the whole process
//   in the idle window that follows, the resident size after it, the SUBSCRIBEs the program sent to the server in
//   the first minute after the load began (a capture on loopback), and the top-level windows mapped meanwhile
//   (the presence pop-ups among them); then, once the first minute is over and the server has answered a
//   SUBSCRIBE to every contact (a large list's are still leaving during the first idle window), how long that
//   took and CPU, wake-ups and resident size in an idle window once their transactions have ended.
//
// Usage: orvane-bench-contacts [idle seconds] [program] [sizes ...]   (default 10, this build's orvane, 100 1000 10000)
// The SIP rig's ports are the machine's: run it through tests/rig/own-network when other tests may run.
#include "../start/MapWatch.h"
#include "../start/ProcessProbe.h"
#include "../start/UprobeClock.h"
#include "SubscribeTally.h"

#include "core/Crypto.h"
#include "core/ProgramObjects.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"
#include "core/app/BrindleApp.h"
#include "rig/KamailioRig.h"
#include "rig/PulseRig.h"
#include "rig/UdpCapture.h"
#include "support/ProgramChild.h"
#include "support/ProgramFixture.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char *kProgramUser = "alice";
constexpr auto kWindowWait = 30s;
constexpr auto kLoadWait = 200s;     // today's code needs well over a minute for 10 000
constexpr auto kIdleWait = 200s;     // until the window thread calms down
constexpr auto kSubscribeSpan = 60s; // SUBSCRIBEs counted from the load's start
constexpr auto kAllAskedWait = 400s; // until every contact's SUBSCRIBE has its answer
// The stack keeps an answered request's transaction this long (for a resent answer) before it ends it.
constexpr auto kTransactionLinger = 5s;
constexpr auto kQuietSpan = 1s;
constexpr double kQuietShare = 0.02;
constexpr auto kSample = 50ms;
constexpr auto kExitWait = 10s;
constexpr double kMicrophoneHz = 440;
constexpr double kResponsiveMs = 1000;
constexpr double kIdleCpuPercent = 0.5;
constexpr double kBaseRssMb = 94, kRssMbPerThousand = 10;
constexpr double kSubscribesPerContact = 1.2;
// The icon file the contact list stores for a contact without an avatar picture, in the program's folder.
constexpr const char *kDefaultAvatar = "Skins/Orvane/avatars/face01.ico";
constexpr const char *kLoadFunction = "_ZN12CContactsWnd12LoadContactsEv";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int fail(const std::string &why)
{
	std::fprintf(stderr, "orvane-bench-contacts: %s\n", why.c_str());
	return 1;
}

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
	const auto end = Clock::now() + timeout;
	while (!done()) {
		if (Clock::now() >= end)
			return false;
		std::this_thread::sleep_for(kSample);
	}
	return true;
}

void endProgram(pid_t pid)
{
	kill(pid, SIGTERM);
	if (!waitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, kExitWait)) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
}

// Tallies the program's SUBSCRIBE requests to the server, and the server's answers to them, until stopped.
class SubscribeCounter {
public:
	void Start()
	{
		m_thread = std::thread([this] {
			UdpCapture capture;
			while (!m_stop)
				capture.next(
				    [this](const UdpCapture::Datagram &d) {
					    const bool toServer =
					        d.destinationPort == KamailioRig::kPort && d.sourcePort != KamailioRig::kPort;
					    const bool fromServer =
					        d.sourcePort == KamailioRig::kPort && d.destinationPort != KamailioRig::kPort;
					    const bool request = toServer && d.payload.compare(0, 10, "SUBSCRIBE ") == 0;
					    for (SubscribeTally *tally : {&m_tally, &m_whole})
						    if (tally == &m_whole || m_counting) {
							    if (request)
								    tally->Request(d.payload, d.received);
							    else if (fromServer)
								    tally->Answer(d.payload, d.received);
						    }
					    return false;
				    },
				    200ms);
		});
	}
	void Count(bool on) { m_counting = on; }
	// While counting (the first minute).
	SubscribeTally::Counts counts() const { return m_tally.counts(); }
	// Since the start, counting or not.
	SubscribeTally::Counts whole() const { return m_whole.counts(); }
	void Stop()
	{
		m_stop = true;
		if (m_thread.joinable())
			m_thread.join();
	}
	~SubscribeCounter() { Stop(); }

private:
	std::thread m_thread;
	std::atomic<bool> m_stop{false}, m_counting{true};
	SubscribeTally m_tally, m_whole;
};

// How many SUBSCRIBEs the server has answered with a final answer.
long Answered(const SubscribeTally::Counts &counts)
{
	long answered = 0;
	for (const auto &[code, n] : counts.answers)
		answered += n;
	return answered;
}

// CPU seconds of each thread of a process, by thread id, with the thread's name.
std::map<pid_t, std::pair<std::string, double>> ThreadCpu(pid_t pid)
{
	std::map<pid_t, std::pair<std::string, double>> threads;
	std::error_code error;
	const long tick = sysconf(_SC_CLK_TCK);
	for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
		std::ifstream in(task.path() / "stat");
		const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		const size_t open = text.find('('), close = text.rfind(')');
		if (open == std::string::npos || close == std::string::npos)
			continue;
		std::istringstream fields(text.substr(close + 2));
		std::string field;
		unsigned long long user = 0, system = 0;
		for (int n = 3; fields >> field; ++n) {
			if (n == 14)
				user = std::stoull(field);
			if (n == 15) {
				system = std::stoull(field);
				break;
			}
		}
		threads[pid_t(std::stol(task.path().filename()))] = {text.substr(open + 1, close - open - 1),
		                                                     double(user + system) / double(tick)};
	}
	return threads;
}

// The busiest threads between two readings, as "name tid pct%, ...".
std::string BusiestThreads(const std::map<pid_t, std::pair<std::string, double>> &before,
                           const std::map<pid_t, std::pair<std::string, double>> &after, double seconds)
{
	std::vector<std::pair<double, std::string>> busy;
	for (const auto &[tid, thread] : after) {
		const auto it = before.find(tid);
		const double used = thread.second - (it == before.end() ? 0 : it->second.second);
		if (used > 0)
			busy.emplace_back(used / seconds * 100, thread.first + " " + std::to_string(tid));
	}
	std::sort(busy.rbegin(), busy.rend());
	std::string text;
	for (size_t i = 0; i < busy.size() && i < 4; ++i) {
		char share[32];
		std::snprintf(share, sizeof share, " %.2f%%", busy[i].first);
		text += (i ? ", " : "") + busy[i].second + share;
	}
	return text.empty() ? "none" : text;
}

struct Figures {
	int contacts = 0;
	std::optional<double> loadMs, idleMs;
	double cpu = 0, wakeups = 0, rssMb = 0;
	// Once the first minute is over and every contact was answered (allAskedS: when that was, from the load).
	std::optional<double> allAskedS;
	double settledCpu = 0, settledWakeups = 0, settledRssMb = 0;
	SubscribeTally::Counts subscribes;
	std::string busiest;
	int maps = 0;
};

class Bench {
public:
	Bench(int idleSeconds, std::string program) : m_idle(idleSeconds), m_program(std::move(program)) {}

	int Prepare()
	{
		if (!m_screen.start())
			return fail("Xvfb: " + m_screen.error());
		if (!m_watch.Open(m_screen.display()))
			return fail("cannot listen to " + m_screen.display());
		if (!m_rig.start())
			return fail("server: " + m_rig.error());
		if (!m_sound.start())
			return fail("sound server: " + m_sound.error());
		m_sound.useInThisProcess();
		if (!UdpCapture().open())
			return fail("capture: " + UdpCapture().why());
		fs::create_directories(m_state.home.runtimeDir());
		fs::create_directories(m_state.programFolder());
		fs::copy_file(m_program, File(), fs::copy_options::overwrite_existing);
		SeedAutoLoginAccount();
		if (::testing::Test::HasFailure())
			return fail("the account could not be stored");
		return 0;
	}

	std::optional<Figures> Run(int contacts)
	{
		Figures f;
		f.contacts = contacts;
		if (!StoreContacts(contacts))
			return std::nullopt;
		m_watch.Drain();
		SubscribeCounter subscribes;
		subscribes.Start();
		const pid_t pid = ProgramChild::Start(File(), Log(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + m_screen.display()});
		if (pid <= 0)
			return std::nullopt;
		UprobeClock entered, returned;
		if (!entered.Attach(File(), kLoadFunction, pid) || !returned.Attach(File(), kLoadFunction, pid, true)) {
			fail("uprobe: " + entered.why() + returned.why());
			endProgram(pid);
			return std::nullopt;
		}
		if (!waitFor([&] { return entered.FirstEntry().has_value(); }, kWindowWait + 30s)) {
			// The run folder goes with the bench: the program's log is kept beside it.
			const std::string kept = fs::temp_directory_path() / "orvane-bench-contacts-program.log";
			std::error_code error;
			fs::copy_file(Log(), kept, fs::copy_options::overwrite_existing, error);
			fail("the contacts were never loaded; see " + kept);
			endProgram(pid);
			return std::nullopt;
		}
		const auto loadStart = Clock::now();
		if (waitFor([&] { return returned.FirstEntry().has_value(); }, kLoadWait))
			f.loadMs =
			    std::chrono::duration<double, std::milli>(*returned.FirstEntry() - *entered.FirstEntry()).count();
		// Idle: a whole quiet span of the window thread, from the load's start.
		std::vector<std::pair<Clock::time_point, double>> samples;
		const auto idleEnd = loadStart + kIdleWait;
		while (f.loadMs && Clock::now() < idleEnd) {
			samples.emplace_back(Clock::now(), ProcessProbe::MainThreadCpuSeconds(pid));
			const auto &last = samples.back();
			auto first = std::find_if(samples.begin(), samples.end(),
			                          [&](const auto &s) { return last.first - s.first <= kQuietSpan; });
			if (first != samples.begin())
				--first;
			const double span = std::chrono::duration<double>(last.first - first->first).count();
			if (span >= std::chrono::duration<double>(kQuietSpan).count() &&
			    (last.second - first->second) / span < kQuietShare) {
				f.idleMs = ms(first->first - loadStart);
				break;
			}
			std::this_thread::sleep_for(kSample);
		}
		const double cpu = ProcessProbe::CpuSeconds(pid);
		const auto threadsBefore = ThreadCpu(pid);
		const long switches = ProcessProbe::ContextSwitches(pid);
		const auto from = Clock::now();
		std::this_thread::sleep_for(std::chrono::seconds(m_idle));
		const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
		f.cpu = (ProcessProbe::CpuSeconds(pid) - cpu) / seconds * 100;
		f.wakeups = double(ProcessProbe::ContextSwitches(pid) - switches) / seconds;
		f.rssMb = ProcessProbe::ResidentKb(pid) / 1024.0;
		f.busiest = BusiestThreads(threadsBefore, ThreadCpu(pid), seconds);
		std::this_thread::sleep_until(loadStart + kSubscribeSpan);
		subscribes.Count(false);
		f.subscribes = subscribes.counts();
		// Once every contact has been asked for (and the server has answered): what the program costs when nothing
		// happens.
		if (waitFor(
		        [&] {
			        const auto whole = subscribes.whole();
			        return whole.contacts >= contacts && Answered(whole) >= contacts;
		        },
		        kAllAskedWait))
			f.allAskedS = std::chrono::duration<double>(Clock::now() - loadStart).count();
		std::this_thread::sleep_for(kTransactionLinger);
		{
			const double settledCpu = ProcessProbe::CpuSeconds(pid);
			const long settledSwitches = ProcessProbe::ContextSwitches(pid);
			const auto settledFrom = Clock::now();
			std::this_thread::sleep_for(std::chrono::seconds(m_idle));
			const double span = std::chrono::duration<double>(Clock::now() - settledFrom).count();
			f.settledCpu = (ProcessProbe::CpuSeconds(pid) - settledCpu) / span * 100;
			f.settledWakeups = double(ProcessProbe::ContextSwitches(pid) - settledSwitches) / span;
			f.settledRssMb = ProcessProbe::ResidentKb(pid) / 1024.0;
		}
		f.maps = m_watch.CountMaps();
		endProgram(pid);
		subscribes.Stop();
		return f;
	}

	// The figures beside what they should be: 10 000 contacts loaded and the window idle within 1 s, idle CPU at
	// most 0.5 %, RSS at most 94 MB + 10 MB per 1 000 contacts, at most 1.2 SUBSCRIBEs per contact in the first
	// minute.
	static void Print(const std::vector<Figures> &all, int idle)
	{
		std::printf("orvane-bench-contacts: idle figures over %d s; SUBSCRIBEs in the first %lld s of the load\n", idle,
		            (long long)std::chrono::duration_cast<std::chrono::seconds>(kSubscribeSpan).count());
		std::printf("%9s %14s %16s %9s %11s %9s %11s %8s\n", "contacts", "LoadContacts", "window idle after",
		            "idle CPU", "wake-ups/s", "RSS", "SUBSCRIBEs", "windows");
		for (const Figures &f : all) {
			auto time = [](const std::optional<double> &v, auto limit) {
				char text[32];
				if (v)
					std::snprintf(text, sizeof text, "%.0f ms", *v);
				else
					std::snprintf(text, sizeof text, "> %lld s",
					              (long long)std::chrono::duration_cast<std::chrono::seconds>(limit).count());
				return std::string(text);
			};
			std::printf("%9d %14s %16s %7.2f %% %11.0f %6.0f MB %11ld %8d\n", f.contacts,
			            time(f.loadMs, kLoadWait).c_str(), time(f.idleMs, kIdleWait).c_str(), f.cpu, f.wakeups, f.rssMb,
			            f.subscribes.total, f.maps);
			const double perContact = f.contacts ? double(f.subscribes.total) / f.contacts : 0;
			const double rssLimit = kBaseRssMb + kRssMbPerThousand * f.contacts / 1000.0;
			const bool loadOk = f.loadMs && f.idleMs && std::max(*f.loadMs, *f.idleMs) <= kResponsiveMs;
			std::printf("%9s %14s %16s %7.2f %% %11s %6.0f MB %11.1f  <- targets (responsive %s, CPU %s, RSS %s, "
			            "SUBSCRIBEs %.2f per contact: %s)\n",
			            "target", "", "<= 1000 ms", kIdleCpuPercent, "", rssLimit, kSubscribesPerContact * f.contacts,
			            loadOk ? "met" : "NOT met", f.cpu <= kIdleCpuPercent ? "met" : "NOT met",
			            f.rssMb <= rssLimit ? "met" : "NOT met", perContact,
			            perContact <= kSubscribesPerContact ? "met" : "NOT met");
			std::string answers;
			for (const auto &[code, n] : f.subscribes.answers)
				answers += " " + std::to_string(code) + "x" + std::to_string(n);
			std::printf(
			    "%9s SUBSCRIBEs: %ld new (%ld with credentials), %ld after a challenge, %ld retransmitted, %ld "
			    "in dialog, to %ld addresses; answers:%s (first answer after %.0f ms median, %.0f ms at most)\n",
			    "", f.subscribes.fresh, f.subscribes.withCredentials, f.subscribes.challenged, f.subscribes.retransmits,
			    f.subscribes.inDialog, f.subscribes.contacts, answers.empty() ? " none" : answers.c_str(),
			    f.subscribes.answerMedianMs, f.subscribes.answerMaxMs);
			std::printf("%9s resent: %ld of them after the server had answered; median %.0f ms after the first\n", "",
			            f.subscribes.resentAfterAnswer, f.subscribes.resendMedianMs);
			std::printf("%9s busiest threads when idle: %s\n", "", f.busiest.c_str());
			char asked[48];
			if (f.allAskedS)
				std::snprintf(asked, sizeof asked, "after %.0f s", *f.allAskedS);
			else
				std::snprintf(asked, sizeof asked, "not within %lld s",
				              (long long)std::chrono::duration_cast<std::chrono::seconds>(kAllAskedWait).count());
			std::printf("%9s every contact asked for and answered %s; then: CPU %.2f %% (%s), %.0f wake-ups/s, RSS "
			            "%.0f MB (%s)\n",
			            "", asked, f.settledCpu, f.settledCpu <= kIdleCpuPercent ? "met" : "NOT met", f.settledWakeups,
			            f.settledRssMb, f.settledRssMb <= rssLimit ? "met" : "NOT met");
		}
	}

private:
	std::string File() const { return m_state.programFolder() + "/orvane"; }
	std::string Log() const { return m_state.home.path("program.log"); }
	std::string DatabaseFile() const { return m_state.programFolder() + "/data/Data.db"; }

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
		account.Transport = 0;
		account.autoLogin = 1;
		account.XMPPUserName = "true";
		account.SIPUri = account.AccountKey();
		theUser() = account;
		theApp().SaveAccount();
		m_state.Close();
	}

	// The rows as the contact list stores a contact added by hand, in the default group with the default avatar,
	// none registered.
	bool StoreContacts(int contacts)
	{
		sqlite3 *db = nullptr;
		if (sqlite3_open(DatabaseFile().c_str(), &db) != SQLITE_OK)
			return !fail("cannot open " + DatabaseFile());
		auto exec = [&](const std::string &sql) {
			return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
		};
		bool ok = exec("begin") && exec("delete from Contacts");
		sqlite3_stmt *insert = nullptr;
		ok = ok &&
		     sqlite3_prepare_v2(db,
		                        "insert into Contacts (SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, "
		                        "LastName, NickName, JobTitle, GroupName, Icon, blocked, subscribed, "
		                        "acceptedsubscribed, subscribeid) values (?, '', '', '', '', ?, ?, '', '', ?, ?, 0, "
		                        "1, 0, 0)",
		                        -1, &insert, nullptr) == SQLITE_OK;
		TavUtility utility;
		const std::string group = utility.Base64Encode("Friends", true);
		const std::string avatar = utility.Base64Encode(m_state.programFolder() + "/" + kDefaultAvatar, true);
		for (int i = 0; ok && i < contacts; ++i) {
			char user[32];
			std::snprintf(user, sizeof user, "contact%05d", i);
			const std::string uri = std::string("sip:") + user + "@" + KamailioRig::kDomain;
			const std::string first = utility.Base64Encode("Contact", true);
			const std::string last = utility.Base64Encode(std::to_string(i), true);
			sqlite3_bind_text(insert, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(insert, 2, first.c_str(), -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(insert, 3, last.c_str(), -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(insert, 4, group.c_str(), -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(insert, 5, avatar.c_str(), -1, SQLITE_TRANSIENT);
			ok = sqlite3_step(insert) == SQLITE_DONE;
			sqlite3_reset(insert);
		}
		sqlite3_finalize(insert);
		ok = ok && exec("commit");
		sqlite3_close(db);
		return ok || !fail("the contacts could not be stored");
	}

	int m_idle;
	std::string m_program;
	ProgramState m_state;
	XvfbServer m_screen;
	MapWatch m_watch;
	KamailioRig m_rig;
	PulseRig m_sound{kMicrophoneHz};
};

} // namespace

int main(int argc, char **argv)
{
	const int idle = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 600) : 10;
	const std::string program = argc > 2 ? argv[2] : ORVANE_BINARY_DIR "/orvane";
	std::vector<int> sizes;
	for (int i = 3; i < argc; ++i)
		sizes.push_back(std::clamp(std::atoi(argv[i]), 0, 100000));
	if (sizes.empty())
		sizes = {100, 1000, 10000};
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	QApplication application(argc, argv);
	Bench bench(idle, fs::canonical(program).string());
	if (const int error = bench.Prepare())
		return error;
	std::vector<Figures> all;
	for (const int contacts : sizes) {
		auto figures = bench.Run(contacts);
		if (!figures)
			return 1;
		all.push_back(*figures);
		Bench::Print({*figures}, idle);
	}
	Bench::Print(all, idle);
	return 0;
}
