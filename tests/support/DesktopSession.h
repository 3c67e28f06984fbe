// What runs on a test's X server besides the program: nothing, a window manager (openbox), or a window manager
// with a compositor (xcompmgr), the three kinds of desktop a pop-up must show on. Started on the current
// DISPLAY, ready once the manager announces itself (and the compositor owns its selection), stopped with the object.
#pragma once

#include "support/XClient.h"

#include <sys/types.h>

#include <string>

class DesktopSession {
public:
	enum class Kind { Bare, WindowManager, Composited };

	DesktopSession() = default;
	~DesktopSession();
	DesktopSession(const DesktopSession &) = delete;
	DesktopSession &operator=(const DesktopSession &) = delete;

	// False with error() when a program is missing or does not get ready within 10 s.
	bool start(Kind kind);
	void stop();
	const std::string &error() const { return m_error; }
	static const char *NameOf(Kind kind);

private:
	pid_t Spawn(const char *program);

	pid_t m_manager = -1;
	pid_t m_compositor = -1;
	std::string m_error;
};
