/*
 * Drives one helper program over pipes. start launches it with a kernel-chosen SIP port, a free
 * RTP base and a private folder. Commands go to its stdin one line each, and a reader thread
 * splits its stdout into m_lines. m_mutex guards the lines, the cursor and the end-of-file flag,
 * and m_changed wakes waiters when lines arrive or output ends. command finds its reply without
 * consuming anything, while waitFor consumes lines through m_cursor.
 */
#include "rig/PeerClient.h"

#include "rig/PeerText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#ifndef ORVANE_PEER_PROGRAM
// Default path of the helper, replaced at run time by a non-empty ORVANE_PEER. execv does not
// search PATH, so the path is used as given.
#define ORVANE_PEER_PROGRAM "orvane-peer"
#endif

namespace {

using Clock = std::chrono::steady_clock;

int boundPort(int port)
{
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return 0;
	sockaddr_in a{};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	a.sin_port = htons(uint16_t(port));
	socklen_t len = sizeof a;
	int result = 0;
	// Port 0 lets the kernel choose, and getsockname reads back what was bound. The socket is
	// closed before returning.
	if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
	    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
		result = ntohs(a.sin_port);
	close(fd);
	return result;
}

// An even RTP base whose first ports are free now; liblinphone moves on within the range if one is taken later.
int freeRtpBase()
{
	static std::mt19937 rng{std::random_device{}()};
	// Picks a number from 10000 to 15000 and doubles it, giving an even base from 20000 to 30000;
	// for example, 12345 gives 24690. The base is taken when base, base+1 and base+10 all bind.
	// After 50 misses the result is 0.
	std::uniform_int_distribution<int> pick(20000 / 2, 30000 / 2);
	for (int attempt = 0; attempt < 50; ++attempt) {
		const int base = pick(rng) * 2;
		if (boundPort(base) && boundPort(base + 1) && boundPort(base + 10))
			return base;
	}
	return 0;
}

// A compiled POSIX extended regular expression (libstdc++'s std::regex trips -Wmaybe-uninitialized under the
// sanitizers).
struct Pattern {
	// REG_NOSUB is used because only whether a line matches is needed. A pattern that fails to
	// compile matches nothing.
	explicit Pattern(const std::string &text) { ok = regcomp(&re, text.c_str(), REG_EXTENDED | REG_NOSUB) == 0; }
	~Pattern()
	{
		if (ok)
			regfree(&re);
	}
	Pattern(const Pattern &) = delete;
	Pattern &operator=(const Pattern &) = delete;
	bool matches(const std::string &line) const { return ok && regexec(&re, line.c_str(), 0, nullptr, 0) == 0; }

	regex_t re{};
	bool ok = false;
};

std::string peerProgram()
{
	const char *env = std::getenv("ORVANE_PEER");
	return env && *env ? env : ORVANE_PEER_PROGRAM;
}

} // namespace

PeerClient::PeerClient(std::string name)
    : m_name(std::move(name)), m_folder(std::make_unique<RunFolder>("orvane-peer-" + m_name))
{
}

PeerClient::~PeerClient() { stop(); }

std::string PeerClient::directUri() const { return "sip:" + m_name + "@127.0.0.1:" + std::to_string(m_sipPort); }

bool PeerClient::start(std::chrono::milliseconds timeout)
{
	if (running())
		return true;
	m_error.clear();
	m_sipPort = boundPort(0);
	const int rtp = freeRtpBase();
	m_rtpBase = rtp;
	if (!m_sipPort || !rtp) {
		m_error = "no free ports";
		return false;
	}
	int in[2], out[2];
	if (pipe2(in, O_CLOEXEC) != 0)
		return false;
	if (pipe2(out, O_CLOEXEC) != 0) {
		close(in[0]);
		close(in[1]);
		return false;
	}
	const std::string program = peerProgram();
	const std::vector<std::string> args = {
	    program, "--name",        m_name, "--port", std::to_string(m_sipPort), "--rtp", std::to_string(rtp),
	    "--dir", m_folder->path()};
	// Built before the fork: the child of a threaded program must not allocate.
	std::vector<char *> argv;
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid < 0) {
		m_error = std::string("fork: ") + std::strerror(errno);
		return false;
	}
	if (pid == 0) {
		// SIGKILL is sent on parent death. The getppid check covers a parent that died before
		// prctl.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (getppid() != parent)
			_exit(1);
		dup2(in[0], STDIN_FILENO);
		dup2(out[1], STDOUT_FILENO);
		execv(argv[0], argv.data());
		_exit(127);
	}
	// The parent keeps only stdin's write end and stdout's read end. Closing its copy of out[1]
	// lets the reader see end of file when the program exits.
	close(in[0]);
	close(out[1]);
	m_pid = pid;
	m_in = in[1];
	{
		std::lock_guard lock(m_mutex);
		m_lines.clear();
		m_cursor = 0;
		m_eof = false;
	}
	m_reader = std::thread(&PeerClient::readLoop, this, out[0]);
	// The program's "ready " line is the start signal. On timeout, the transcript so far goes into
	// m_error.
	if (!waitFor("^ready ", timeout)) {
		m_error = "the peer did not start (" + program + "):\n" + transcript();
		stop();
		return false;
	}
	return true;
}

void PeerClient::readLoop(int fd)
{
	std::string pending;
	char buffer[4096];
	for (;;) {
		const ssize_t n = read(fd, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		pending.append(buffer, size_t(n));
		size_t eol;
		// Complete lines move into m_lines under the lock, and waiters are woken once per read. A
		// partial line stays in pending until its newline arrives.
		std::lock_guard lock(m_mutex);
		while ((eol = pending.find('\n')) != std::string::npos) {
			m_lines.push_back(pending.substr(0, eol));
			pending.erase(0, eol + 1);
		}
		m_changed.notify_all();
	}
	close(fd);
	std::lock_guard lock(m_mutex);
	// An unterminated last line is kept, then m_eof tells waiters no more lines will come.
	if (!pending.empty())
		m_lines.push_back(pending);
	m_eof = true;
	m_changed.notify_all();
}

void PeerClient::stop(std::chrono::milliseconds timeout)
{
	if (m_pid <= 0)
		return;
	// quit followed by closing stdin asks the program to end. stop then waits for its output to
	// close and polls for its exit until the same deadline. It uses SIGKILL only if the program is
	// still there.
	send("quit");
	close(m_in);
	m_in = -1;
	const auto deadline = Clock::now() + timeout;
	{
		// The program's output closes when it exits (its core stop unregisters first).
		std::unique_lock lock(m_mutex);
		m_changed.wait_until(lock, deadline, [this] { return m_eof; });
	}
	int status = 0;
	if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
		while (Clock::now() < deadline && waitpid(m_pid, &status, WNOHANG) != m_pid)
			std::this_thread::sleep_for(std::chrono::milliseconds(10)); // exit has no descriptor to wait on
		if (kill(m_pid, 0) == 0 && waitpid(m_pid, &status, WNOHANG) != m_pid) {
			kill(m_pid, SIGKILL);
			waitpid(m_pid, &status, 0);
		}
	}
	m_pid = -1;
	// The reader is joined last because it ends only once the output pipe reaches end of file.
	if (m_reader.joinable())
		m_reader.join();
}

bool PeerClient::send(const std::string &line)
{
	if (m_in < 0)
		return false;
	const std::string data = line + "\n";
	size_t done = 0;
	while (done < data.size()) {
		const ssize_t n = write(m_in, data.data() + done, data.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += size_t(n);
	}
	return true;
}

bool PeerClient::command(const std::string &line, std::chrono::milliseconds timeout)
{
	// The verb is the first word: "register alice alicepw" waits for "ok register", or for "error
	// register" with or without a reason after it.
	const std::string verb = line.substr(0, line.find(' '));
	size_t from;
	{
		std::lock_guard lock(m_mutex);
		from = m_lines.size();
	}
	if (!send(line))
		return false;
	// The answer is looked for without moving the event cursor: events printed before it stay to be waited for.
	const std::string ok = "ok " + verb, failed = "error " + verb;
	std::unique_lock lock(m_mutex);
	bool result = false;
	const bool answered = m_changed.wait_for(lock, timeout, [&] {
		for (size_t i = from; i < m_lines.size(); ++i) {
			const std::string &l = m_lines[i];
			if (l == ok || l.rfind(failed + " ", 0) == 0 || l == failed) {
				result = l == ok;
				return true;
			}
		}
		// End of output stops the wait with result still false.
		return m_eof;
	});
	return answered && result;
}

std::optional<std::string> PeerClient::waitFor(const std::string &pattern, std::chrono::milliseconds timeout)
{
	const Pattern re(pattern);
	std::unique_lock lock(m_mutex);
	std::optional<std::string> found;
	m_changed.wait_for(lock, timeout, [&] {
		// Lines scanned without a match are consumed too, so a later waitFor never sees them. A
		// match leaves the cursor just after itself.
		for (; m_cursor < m_lines.size(); ++m_cursor) {
			if (re.matches(m_lines[m_cursor])) {
				found = m_lines[m_cursor++];
				return true;
			}
		}
		return m_eof;
	});
	return found;
}

bool PeerClient::seen(const std::string &pattern) const
{
	const Pattern re(pattern);
	// Searches every line ever read, whatever the cursor position.
	std::lock_guard lock(m_mutex);
	for (const std::string &l : m_lines)
		if (re.matches(l))
			return true;
	return false;
}

std::string PeerClient::transcript() const
{
	std::lock_guard lock(m_mutex);
	std::string out;
	for (const std::string &l : m_lines)
		out += m_name + "> " + l + "\n";
	return out;
}

bool PeerClient::registerUser(const std::string &user, const std::string &password, const std::string &display,
                              std::chrono::milliseconds timeout)
{
	std::string line = "register " + user + " " + password;
	if (!display.empty())
		line += " " + PeerText::escape(display);
	if (!command(line, timeout))
		return false;
	// The ok only says the command was taken. The outcome arrives later as a registered or
	// registration-failed line, and that wait gets the full timeout again.
	const auto got = waitFor("^(registered|registration-failed) ", timeout);
	return got && got->rfind("registered ", 0) == 0;
}
