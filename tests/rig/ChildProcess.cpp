/*
 * Starts one program in its own process group, with stdin from /dev/null and stdout and stderr
 * sent to files, and stops it with SIGTERM and then SIGKILL to the whole group. m_pid is positive
 * only between a successful start and the reap done by running() or stop(). So start refuses a
 * second launch while one is live, and the destructor's stop does nothing after an earlier stop.
 */
#include "rig/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                         const std::string &outputFile, const std::string &errorFile)
{
	// A live child or an empty argv makes start fail without forking.
	if (m_pid > 0 || argv.empty())
		return false;
	// Built before the fork: the child of a threaded program must not allocate.
	std::vector<char *> args;
	for (const std::string &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);
	std::vector<std::string> entries;
	// The child gets the test's whole environment followed by the extra entries, so a name given
	// in both appears twice in the list.
	for (char **e = environ; *e; ++e)
		entries.emplace_back(*e);
	entries.insert(entries.end(), env.begin(), env.end());
	std::vector<char *> envp;
	for (const std::string &e : entries)
		envp.push_back(const_cast<char *>(e.c_str()));
	envp.push_back(nullptr);
	const std::string output = outputFile.empty() ? "/dev/null" : outputFile;
	const std::string errors = errorFile.empty() ? "/dev/null" : errorFile;
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid < 0)
		return false;
	if (pid == 0) {
		// The child takes its own group so stop can signal it and anything it forks at once. The
		// getppid check catches a parent that died before prctl took effect.
		setpgid(0, 0);
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (getppid() != parent)
			_exit(1);
		const int in = open("/dev/null", O_RDONLY);
		const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		// stdout is truncated and stderr appended, so starts that share one error file keep the
		// earlier text.
		const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
		if (in >= 0)
			dup2(in, STDIN_FILENO);
		if (out >= 0)
			dup2(out, STDOUT_FILENO);
		if (err >= 0)
			dup2(err, STDERR_FILENO);
		// execve uses args[0] as a path without searching PATH; 127 is the exit status when it
		// fails.
		execve(args[0], args.data(), envp.data());
		_exit(127);
	}
	setpgid(pid, pid);
	m_pid = pid;
	return true;
}

bool ChildProcess::running()
{
	if (m_pid <= 0)
		return false;
	int status = 0;
	if (waitpid(m_pid, &status, WNOHANG) == m_pid)
		m_pid = -1;
	return m_pid > 0;
}

void ChildProcess::stop(std::chrono::milliseconds timeout)
{
	if (m_pid <= 0)
		return;
	kill(m_pid, SIGTERM);
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (running() && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no descriptor to wait on for a child's exit
	if (m_pid > 0) {
		kill(-m_pid, SIGKILL);
		int status = 0;
		waitpid(m_pid, &status, 0);
		m_pid = -1;
	}
}
