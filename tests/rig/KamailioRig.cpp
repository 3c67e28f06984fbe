/*
 * Runs a private kamailio from a per-rig run folder. writeConfig fills the embedded configuration
 * with the account table and the folder path. start takes a machine-wide flock on kLockFile, waits
 * for the UDP port, forks the program and probes it with OPTIONS until it answers. m_lock stays
 * held from a successful start until stop or a failed start releases it. The query methods read
 * state from outside: the location table through kamcmd over the control socket in the run folder,
 * saved registrations from the log file, and live processes by scanning /proc for this run's
 * configuration path.
 */
#include "rig/KamailioRig.h"

#include "rig/SipUdpSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// @USERS@ and @RUN@ are placeholders that writeConfig replaces. In-dialog requests (with a to-tag)
// and CANCEL are relayed without a challenge, as are requests from the proxy's own address and
// port. Every other request except PUBLISH passes route[AUTH] first.
const char *kConfig = R"CFG(#!KAMAILIO
# Registrar with digest authentication and a stateful proxy between registered users, nothing more: presence is
# end to end between the user agents, so SUBSCRIBE and NOTIFY are routed like any other request.
debug=2
log_stderror=yes
children=2
listen=udp:127.0.0.1:5099
# A second address on the loopback network, for clients whose server is not 127.0.0.1.
listen=udp:127.0.0.5:5099
auto_aliases=no
dns=no
rev_dns=no
use_dns_cache=off
disable_tcp=yes
mpath="/usr/lib/x86_64-linux-gnu/kamailio/modules/"
loadmodule "kex.so"
loadmodule "corex.so"
loadmodule "tm.so"
loadmodule "tmx.so"
loadmodule "sl.so"
loadmodule "rr.so"
loadmodule "pv.so"
loadmodule "maxfwd.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "xlog.so"
loadmodule "sanity.so"
loadmodule "auth.so"
loadmodule "htable.so"
loadmodule "ctl.so"
modparam("ctl", "binrpc", "unix:@RUN@/kamailio_ctl")
modparam("usrloc", "db_mode", 0)
# With GRUU the contacts lose their port; liblinphone and the proxy share 127.0.0.1.
modparam("registrar", "gruu_enabled", 0)
# Short registrations for the refresh tests (the default floor is 60 s).
modparam("registrar", "min_expires", 10)
modparam("htable", "htable", "users=>size=4;")
modparam("rr", "enable_full_lr", 1)
event_route[htable:mod-init] {
@USERS@}
request_route {
  if (!mf_process_maxfwd_header("10")) { sl_send_reply("483", "Too Many Hops"); exit; }
  xlog("L_NOTICE", "request $rm from $fU ua=[$ua] type=[$cT]\n");
  if (has_totag()) {
    if (loose_route()) { if (($rd=="127.0.0.1" || $rd=="127.0.0.5") && ($rp==5060 || $rp==$Rp) && $rU!=$null) lookup("location"); t_relay(); exit; }
    if (is_method("ACK")) { if (t_check_trans()) t_relay(); exit; }
    sl_send_reply("404", "Not here"); exit;
  }
  if (is_method("CANCEL")) { if (t_check_trans()) t_relay(); exit; }
  t_check_trans();
  if (is_method("REGISTER")) { route(AUTH); if (!save("location")) sl_reply_error(); else xlog("L_NOTICE", "registration saved for $fU\n"); exit; }
  if (is_method("PUBLISH")) { sl_send_reply("501", "Not Implemented"); exit; }
  route(AUTH);
  remove_hf("Route");
  if (is_method("INVITE|SUBSCRIBE")) record_route();
  # The local domain is either address without a port, or with the proxy's own.
  if (($rd=="127.0.0.1" || $rd=="127.0.0.5") && ($rp==5060 || $rp==$Rp)) { if (!lookup("location")) { sl_send_reply("404", "Not Found"); exit; } }
  if (!t_relay()) sl_reply_error();
  exit;
}
route[AUTH] {
  if (src_ip==myself && src_port==5099) return;
  # The voicemail server's unsolicited message-summary NOTIFY is trusted, as a real deployment trusts its own.
  if (is_method("NOTIFY") && $hdr(Event)=="message-summary") return;
  if (!pv_auth_check("$fd", "$sht(users=>$fU)", "0", "1")) { auth_challenge("$fd", "0"); exit; }
  consume_credentials();
  return;
}
)CFG";

void replaceAll(std::string &s, const std::string &from, const std::string &to)
{
	// Advancing past the inserted text keeps it from being searched again, so a replacement that
	// contains the placeholder is not replaced in turn.
	for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
		s.replace(pos, from.size(), to);
}

std::string findProgram(const char *name)
{
	// Returns the first executable match in these directories, and the bare name when none has
	// one.
	for (const char *dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin"}) {
		const std::string path = std::string(dir) + "/" + name;
		if (access(path.c_str(), X_OK) == 0)
			return path;
	}
	return name;
}

bool portFree(int port)
{
	// A bind on loopback that succeeds means no socket held the port at that moment. The probe
	// socket is closed again at once.
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	a.sin_port = htons(uint16_t(port));
	const bool ok = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
	close(fd);
	return ok;
}

// Runs a program with a bounded wait and returns its stdout; ok tells whether it ran and exited 0.
std::string runCapture(const std::vector<std::string> &argv, std::chrono::milliseconds timeout, bool &ok)
{
	ok = false;
	int out[2];
	// The pipe is close-on-exec. dup2 onto stdout clears that flag on the copy, so only the
	// child's stdout stays connected to the write end.
	if (pipe2(out, O_CLOEXEC) != 0)
		return "";
	// Built before the fork: the child of a threaded program must not allocate.
	std::vector<char *> args;
	for (const std::string &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);
	const pid_t pid = fork();
	if (pid < 0) {
		close(out[0]);
		close(out[1]);
		return "";
	}
	if (pid == 0) {
		dup2(out[1], STDOUT_FILENO);
		const int devnull = open("/dev/null", O_RDWR);
		if (devnull >= 0) {
			dup2(devnull, STDIN_FILENO);
			dup2(devnull, STDERR_FILENO);
		}
		execv(args[0], args.data());
		_exit(127);
	}
	// The parent's copy of the write end must be closed, or read would never see end of file when
	// the child exits.
	close(out[1]);
	std::string text;
	const auto deadline = Clock::now() + timeout;
	bool timedOut = false;
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
		if (left <= 0) {
			timedOut = true;
			break;
		}
		pollfd pfd{out[0], POLLIN, 0};
		// A poll that times out or is interrupted goes round again. The next pass then finds no
		// time left and marks the timeout.
		if (poll(&pfd, 1, int(left)) <= 0)
			continue;
		char buffer[4096];
		const ssize_t n = read(out[0], buffer, sizeof buffer);
		// End of file, once every holder of the write end has closed it, or a read error ends the
		// capture.
		if (n <= 0)
			break;
		text.append(buffer, size_t(n));
	}
	close(out[0]);
	if (timedOut)
		kill(pid, SIGKILL);
	int status = 0;
	waitpid(pid, &status, 0);
	ok = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
	return text;
}

std::string randomToken()
{
	// One generator per process, seeded once. Each call gives a 64-bit value in hex, used here for
	// Call-IDs, branches and tags.
	static std::mt19937_64 rng{std::random_device{}()};
	std::ostringstream s;
	s << std::hex << rng();
	return s.str();
}

} // namespace

const std::vector<KamailioRig::Account> &KamailioRig::accounts()
{
	// Built once on first use. The same list is written into the configuration's htable, which the
	// proxy checks digests against.
	static const std::vector<Account> list = {
	    {"alice", "alicepw"}, {"bob", "bobpw"}, {"carol", "carolpw"},
	    {"dave", "davepw"},   {"demo", "demo"}, {"600", "600pw"},
	};
	return list;
}

std::string KamailioRig::password(const std::string &user)
{
	for (const Account &a : accounts())
		if (user == a.user)
			return a.password;
	// An unknown user gets an empty password.
	return "";
}

std::string KamailioRig::proxyUri() { return "sip:127.0.0.1:" + std::to_string(kPort); }

KamailioRig::KamailioRig() : m_folder(std::make_unique<RunFolder>("orvane-kamailio")) {}

KamailioRig::~KamailioRig() { stop(); }

void KamailioRig::writeConfig() const
{
	// Each account becomes one htable assignment run at module init; for example, alice gives
	// $sht(users=>alice) = "alicepw";. @RUN@ becomes the run folder, which puts the control socket
	// there.
	std::string cfg = kConfig;
	std::string users;
	for (const Account &a : accounts())
		users += std::string("  $sht(users=>") + a.user + ") = \"" + a.password + "\";\n";
	replaceAll(cfg, "@USERS@", users);
	replaceAll(cfg, "@RUN@", m_folder->path());
	std::ofstream(m_folder->file("kamailio.cfg"), std::ios::trunc) << cfg;
}

bool KamailioRig::answersOptions(std::chrono::milliseconds timeout) const
{
	SipUdpSocket s;
	if (!s.valid())
		return false;
	const std::string callId = randomToken() + "@127.0.0.1";
	const std::string port = std::to_string(s.localPort());
	std::ostringstream request;
	// rport asks the proxy to send its answer back to the socket's source port. The Call-ID,
	// branch and tag are fresh for each probe.
	request << "OPTIONS sip:127.0.0.1:5099 SIP/2.0\r\n"
	        << "Via: SIP/2.0/UDP 127.0.0.1:" << port << ";rport;branch=z9hG4bK" << randomToken() << "\r\n"
	        << "Max-Forwards: 70\r\n"
	        << "From: <sip:probe@127.0.0.1>;tag=" << randomToken() << "\r\n"
	        << "To: <sip:127.0.0.1:5099>\r\n"
	        << "Call-ID: " << callId << "\r\n"
	        << "CSeq: 1 OPTIONS\r\n"
	        << "Content-Length: 0\r\n\r\n";
	// Any final response (a challenge included) shows the proxy is up.
	return s.request(kPort, request.str(), callId, timeout) >= 200;
}

bool KamailioRig::start(std::chrono::milliseconds timeout, std::chrono::milliseconds portWait)
{
	m_error.clear();
	// A running rig already holds the lock, so start reports success without doing anything.
	if (running())
		return true;
	const auto portDeadline = Clock::now() + portWait;
	// Runs in other worktrees or test programs use the same port, and kamailio binds it with SO_REUSEADDR, so
	// two of them would share it silently: a machine-wide lock makes them take turns.
	if (m_lock < 0)
		m_lock = open(kLockFile, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
	if (m_lock < 0) {
		m_error = std::string("cannot open ") + kLockFile + ": " + std::strerror(errno);
		return false;
	}
	// LOCK_NB with a sleep gives a bounded wait. The one portDeadline covers both this wait and
	// the port wait below, so portWait bounds their sum.
	while (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
		if (Clock::now() >= portDeadline) {
			m_error = "another run holds the SIP rig (" + std::string(kLockFile) + ")";
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100)); // flock has no timed wait
	}
	// Even with the lock held, a process that does not use the lock file can still hold the port.
	while (!portFree(kPort)) {
		if (Clock::now() >= portDeadline) {
			m_error = "UDP 127.0.0.1:5099 stays in use by another process";
			releaseLock();
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100)); // another run holds it; no event to wait on
	}
	// The configuration is rewritten on every start, so the running proxy gets the current
	// accounts and run folder path.
	writeConfig();
	const std::string program = findProgram("kamailio");
	const std::string cfg = m_folder->file("kamailio.cfg");
	const std::string pidFile = m_folder->file("kamailio.pid");
	const std::string logFile = m_folder->file("kamailio.log");
	// Taken before fork so the child can tell whether its parent died before prctl took effect.
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid < 0) {
		m_error = std::string("fork: ") + std::strerror(errno);
		releaseLock();
		return false;
	}
	if (pid == 0) {
		// The parent sets the same group below, so it exists whichever side runs first. stop
		// signals this whole group.
		setpgid(0, 0);
		// Dies with the test program, even when that crashes.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (getppid() != parent)
			_exit(1);
		const int in = open("/dev/null", O_RDONLY);
		// stdout and stderr both go to kamailio.log, which log() and savedRegistrations read.
		// O_TRUNC empties it on each start, so registration counts begin at zero.
		const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (in >= 0)
			dup2(in, STDIN_FILENO);
		if (log >= 0) {
			dup2(log, STDOUT_FILENO);
			dup2(log, STDERR_FILENO);
		}
		// The program path is used as given. The configuration path on this command line is what
		// processes() looks for in /proc.
		execl(program.c_str(), program.c_str(), "-f", cfg.c_str(), "-DD", "-E", "-P", pidFile.c_str(), "-Y",
		      m_folder->path().c_str(), "-w", m_folder->path().c_str(), static_cast<char *>(nullptr));
		_exit(127);
	}
	setpgid(pid, pid);
	m_pid = pid;
	const auto deadline = Clock::now() + timeout;
	// Each OPTIONS probe waits up to 300 ms, which paces this loop. An early exit is checked first
	// so the log can be reported with it.
	while (Clock::now() < deadline) {
		int status = 0;
		if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
			m_pid = -1;
			m_error = "kamailio exited at start:\n" + log();
			releaseLock();
			return false;
		}
		if (answersOptions(std::chrono::milliseconds(300)))
			return true;
	}
	m_error = "kamailio did not answer within the timeout:\n" + log();
	// stop also kills whatever the program forked and releases the lock.
	stop();
	return false;
}

void KamailioRig::releaseLock()
{
	// Closing the descriptor drops the flock. A second call finds m_lock at -1 and does nothing
	// more.
	if (m_lock >= 0)
		close(m_lock);
	m_lock = -1;
}

void KamailioRig::stop(std::chrono::milliseconds timeout)
{
	// Without a process, only the lock is dropped.
	if (m_pid <= 0) {
		releaseLock();
		return;
	}
	// SIGTERM goes to the main process alone. The group is signalled after the wait.
	kill(m_pid, SIGTERM);
	const auto deadline = Clock::now() + timeout;
	bool reaped = false;
	while (Clock::now() < deadline) {
		int status = 0;
		if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
			reaped = true;
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no descriptor to wait on for a child's exit
	}
	// Whatever is left of the group (the main process or a stray child) is killed outright.
	kill(-m_pid, SIGKILL);
	if (!reaped) {
		int status = 0;
		waitpid(m_pid, &status, 0);
	}
	// Children can outlive the reaped main process for a moment. Waiting up to 2 s for processes()
	// to come back empty lets stop return with nothing of this run left.
	const auto killDeadline = Clock::now() + std::chrono::seconds(2);
	while (!processes().empty() && Clock::now() < killDeadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	// The pid is cleared and the lock released only after that wait, so another run does not start
	// while this run's processes are still going.
	m_pid = -1;
	releaseLock();
}

std::string KamailioRig::log() const
{
	// Reads the whole file on each call.
	std::ifstream in(m_folder->file("kamailio.log"));
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

namespace {

// The whole of a /proc file, empty when it cannot be read. The process may end while it is read: the read then
// fails (ESRCH), which the standard streams report by throwing.
std::string ReadProcFile(const std::filesystem::path &path)
{
	std::string text;
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return text;
	char chunk[4096];
	ssize_t got = 0;
	while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
		text.append(chunk, size_t(got));
	::close(fd);
	// A failed read discards what was read, so a partly read file gives an empty string like an
	// unreadable one.
	return got < 0 ? std::string() : text;
}

} // namespace

std::vector<pid_t> KamailioRig::processes() const
{
	std::vector<pid_t> found;
	const std::string cfg = m_folder->file("kamailio.cfg");
	std::error_code ec;
	// With the error_code overload, an unreadable /proc gives an empty list instead of throwing.
	for (const auto &entry : std::filesystem::directory_iterator("/proc", ec)) {
		const std::string name = entry.path().filename();
		// Only numeric entries are processes.
		if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		// The configuration path lies in this rig's run folder, so processes of other runs do not
		// match.
		if (ReadProcFile(entry.path() / "cmdline").find(cfg) == std::string::npos)
			continue;
		// A zombie waiting for its parent is gone for every purpose here (as is one that ended meanwhile).
		const std::string line = ReadProcFile(entry.path() / "stat");
		if (line.empty())
			continue;
		// The state letter follows ") " after the command name, and rfind is used because the name
		// itself may contain ')'. For "1234 (kamailio) Z ...", the character two past the last ')'
		// is Z, so the entry is skipped.
		const size_t close = line.rfind(')');
		if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
			continue;
		found.push_back(pid_t(std::stoi(name)));
	}
	return found;
}

std::vector<KamailioRig::Contact> KamailioRig::locations(bool *ok) const
{
	bool ran = false;
	// kamcmd gets at most 5 s. Its stdout is parsed even when it failed.
	const std::string text =
	    runCapture({findProgram("kamcmd"), "-s", "unix:" + m_folder->file("kamailio_ctl"), "ul.dump"},
	               std::chrono::seconds(5), ran);
	if (ok)
		*ok = ran && running();
	std::vector<Contact> out;
	std::string aor;
	std::istringstream lines(text);
	std::string line;
	while (std::getline(lines, line)) {
		const size_t start = line.find_first_not_of(" \t");
		if (start == std::string::npos)
			continue;
		line.erase(0, start);
		if (line.rfind("AoR: ", 0) == 0)
			aor = line.substr(5);
		else if (line.rfind("Address: ", 0) == 0)
			out.push_back({aor, line.substr(9)});
	}
	return out;
}

int KamailioRig::contactCount(const std::string &user) const
{
	int n = 0;
	for (const Contact &c : locations())
		n += c.aor == user;
	return n;
}

bool KamailioRig::waitForContacts(const std::string &user, int count, std::chrono::milliseconds timeout) const
{
	const auto deadline = Clock::now() + timeout;
	for (;;) {
		// The match is exact, so a count of 0 waits for every contact of user to go. The table is
		// read at least once even with a zero timeout.
		if (contactCount(user) == count)
			return true;
		if (Clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the table has no change notification
	}
}

int KamailioRig::savedRegistrations(const std::string &user) const
{
	// The trailing newline keeps a user from matching a longer name: "al" does not count alice's
	// lines. Each search starts after the previous match, so matches never overlap.
	const std::string line = "registration saved for " + user + "\n";
	const std::string text = log();
	int n = 0;
	for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
		++n;
	return n;
}

bool KamailioRig::waitForSavedRegistrations(const std::string &user, int count, std::chrono::milliseconds timeout) const
{
	const auto deadline = Clock::now() + timeout;
	for (;;) {
		// This checks for at least count, not exactly count, because refreshes keep adding to the
		// total.
		if (savedRegistrations(user) >= count)
			return true;
		if (Clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
}
