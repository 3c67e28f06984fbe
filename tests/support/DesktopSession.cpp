/*
 * Starts openbox and, for the composited kind, xcompmgr as child processes. An XClient probe waits
 * for each one to announce itself. On failure or destruction both are terminated, compositor
 * first.
 */
#include "support/DesktopSession.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sends SIGTERM, then reaps the child, retrying waitpid while it is interrupted. Setting pid to -1
// makes repeat calls do nothing.
void Stop(pid_t &pid)
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	pid = -1;
}

} // namespace

DesktopSession::~DesktopSession() { stop(); }

const char *DesktopSession::NameOf(Kind kind)
{
	switch (kind) {
	case Kind::Bare:
		return "bare";
	case Kind::WindowManager:
		return "openbox";
	case Kind::Composited:
		return "composited";
	}
	// Reached only for a value outside the enum.
	return "?";
}

pid_t DesktopSession::Spawn(const char *program)
{
	const pid_t pid = fork();
	if (pid == 0) {
		// Goes with the test program, even when that crashes.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		// The child's standard streams go to /dev/null, so its output does not mix with the
		// test's.
		const int null = open("/dev/null", O_RDWR);
		dup2(null, 0);
		dup2(null, 1);
		dup2(null, 2);
		execlp(program, program, nullptr);
		// Reached only if exec failed; _exit skips the exit handlers copied from the parent.
		_exit(127);
	}
	return pid;
}

bool DesktopSession::start(Kind kind)
{
	// Bare needs no programs and no X server.
	if (kind == Kind::Bare)
		return true;
	XClient probe;
	if (!probe.open()) {
		m_error = "no X server";
		return false;
	}
	m_manager = Spawn("openbox");
	// Openbox counts as ready once the root window carries _NET_SUPPORTING_WM_CHECK, checked for
	// up to 10000 ms.
	if (!probe.waitFor([&] { return !probe.rootProperty("_NET_SUPPORTING_WM_CHECK").empty(); }, 10000)) {
		m_error = "openbox did not start (is the openbox package installed?)";
		stop();
		return false;
	}
	if (kind == Kind::WindowManager)
		return true;
	m_compositor = Spawn("xcompmgr");
	if (!probe.waitFor([&] { return probe.selectionOwned("_NET_WM_CM_S0"); }, 10000)) {
		m_error = "xcompmgr did not start (is the xcompmgr package installed?)";
		stop();
		return false;
	}
	return true;
}

void DesktopSession::stop()
{
	Stop(m_compositor);
	Stop(m_manager);
}
