/*
 * Starts Xvfb as a child process and learns its display number through a pipe: with -displayfd the
 * server writes the number there once it accepts clients, and the parent reads it for up to 10
 * seconds. stop() sends SIGTERM, reaps the child and forgets the display, and the destructor calls
 * it, so the server lives only as long as the object.
 */
#include "support/XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start()
{
	// A second start while the child is running returns true and starts nothing.
	if (m_pid > 0)
		return true;
	int pipeFds[2];
	// O_CLOEXEC keeps both ends out of Xvfb; the child dups the write end (the copy has no
	// close-on-exec flag) so that exactly that descriptor survives exec.
	if (pipe2(pipeFds, O_CLOEXEC) != 0) {
		m_error = "no pipe";
		return false;
	}
	m_pid = fork();
	if (m_pid < 0) {
		m_error = "fork failed";
		close(pipeFds[0]);
		close(pipeFds[1]);
		return false;
	}
	if (m_pid == 0) {
		// The server writes its display number to the pipe once it takes clients.
		const int out = dup(pipeFds[1]);
		const std::string fd = std::to_string(out);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		dup2(null, 2);
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
		       nullptr);
		// Reached only when exec fails; _exit ends the child without running the parent's atexit
		// handlers or destructors.
		_exit(127);
	}
	// Closing the parent's write end lets read return 0 once the server's copy closes, which ends
	// the loop early.
	close(pipeFds[1]);
	std::string number;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (std::chrono::steady_clock::now() < deadline) {
		pollfd poller{pipeFds[0], POLLIN, 0};
		if (poll(&poller, 1, 200) <= 0)
			continue;
		char buffer[16];
		const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
		if (got <= 0)
			break;
		number.append(buffer, size_t(got));
		// The number may arrive in pieces, e.g. "9" then "9\n"; reading stops at the newline.
		if (number.find('\n') != std::string::npos)
			break;
	}
	close(pipeFds[0]);
	// "99\n" becomes "99", so the display is ":99".
	while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
		number.pop_back();
	if (number.empty()) {
		m_error = "Xvfb did not start (is the xvfb package installed?)";
		stop();
		return false;
	}
	m_display = ":" + number;
	return true;
}

void XvfbServer::stop()
{
	if (m_pid <= 0)
		return;
	kill(m_pid, SIGTERM);
	int status = 0;
	// Retries only when a signal interrupts the wait, so the child is always reaped.
	while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
	}
	m_pid = -1;
	m_display.clear();
}
