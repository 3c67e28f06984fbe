/*
 * Runs sipp as a child process whose output, traced messages and errors go to files named after
 * the run in a shared folder. The folder is held by reference, so it must outlive the run. start
 * forks and execs, exited polls without blocking and keeps the status, and transcript and count
 * read the files back. The destructor kills and reaps a child that still runs.
 */
#include "rig/SippRun.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

SippRun::SippRun(const RunFolder &folder, std::string scenario, std::string name)
    : m_folder(folder), m_scenario(std::move(scenario)), m_name(std::move(name))
{
}

SippRun::~SippRun()
{
	if (m_pid > 0) {
		kill(m_pid, SIGKILL);
		waitpid(m_pid, nullptr, 0);
	}
}

bool SippRun::start(std::vector<std::string> args, int timeoutSeconds)
{
	args.insert(args.begin(), {"/usr/bin/sipp", "-sf", m_scenario, "-i", "127.0.0.1", "-m", "1", "-nostdin", "-timeout",
	                           std::to_string(timeoutSeconds) + "s", "-trace_msg", "-message_file", messages(),
	                           "-trace_err", "-error_file", m_folder.file(m_name + "-errors.log")});
	m_pid = fork();
	if (m_pid == 0) {
		const std::string out = m_folder.file(m_name + ".out");
		// stdout and stderr share one file; stderr opens it for appending.
		freopen(out.c_str(), "w", stdout);
		freopen(out.c_str(), "a", stderr);
		std::vector<char *> argv;
		for (std::string &arg : args)
			argv.push_back(arg.data());
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		// Reached only if execv fails; _exit leaves the copied parent's buffers and handlers
		// alone, and 127 reports a program that could not be run.
		_exit(127);
	}
	return m_pid > 0;
}

std::optional<int> SippRun::exited()
{
	int status = 0;
	// Once the child is reaped the status is kept, and setting m_pid to -1 keeps the destructor
	// from killing it; a death by signal reads as -1.
	if (!m_status && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
		m_pid = -1;
		m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	return m_status;
}

std::string SippRun::messages() const { return m_folder.file(m_name + "-messages.log"); }

std::string SippRun::transcript() const
{
	std::ostringstream all;
	for (const std::string &file : {messages(), m_folder.file(m_name + "-errors.log"), m_folder.file(m_name + ".out")})
		all << std::ifstream(file).rdbuf() << "\n";
	return all.str();
}

int SippRun::count(const std::string &what) const
{
	std::ostringstream text;
	text << std::ifstream(messages()).rdbuf();
	const std::string all = text.str();
	int n = 0;
	// Overlapping matches count too, because the search resumes one character after each match.
	for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1))
		++n;
	return n;
}

int SippRun::FreeUdpPort()
{
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof address;
	int port = 0;
	if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
	    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
		port = ntohs(address.sin_port);
	// The port is released here, so another socket may take it before the caller binds it.
	if (fd >= 0)
		close(fd);
	return port;
}
