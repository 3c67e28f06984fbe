// A private X server (Xvfb) for tests that need a real one: pop-up windows, their visuals and what the server
// really shows, which the offscreen platform cannot tell. It picks a free display number itself and goes with
// the object.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
public:
	XvfbServer() = default;
	~XvfbServer();
	XvfbServer(const XvfbServer &) = delete;
	XvfbServer &operator=(const XvfbServer &) = delete;

	// Starts Xvfb (one 24-bit screen) and waits up to 10 s until it takes clients; false with error() otherwise.
	bool start();
	void stop();
	// ":N", for DISPLAY.
	const std::string &display() const { return m_display; }
	const std::string &error() const { return m_error; }

private:
	pid_t m_pid = -1;
	std::string m_display;
	std::string m_error;
};
