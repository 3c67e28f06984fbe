// Runs one orvane-peer user agent for a test: starts the program on its own free ports, sends it command lines
// and waits, with a timeout, for the event lines it prints (the protocol is described in peer/PeerMain.cpp).
#pragma once

#include "rig/RunFolder.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class PeerClient {
public:
	// name is the user part of the peer's own contact (sip:<name>@127.0.0.1:<port>).
	explicit PeerClient(std::string name);
	~PeerClient(); // stops the program
	PeerClient(const PeerClient &) = delete;
	PeerClient &operator=(const PeerClient &) = delete;

	// Starts the program and waits for its "ready" line.
	bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10));
	// "quit", then SIGKILL if it has not exited within the timeout.
	void stop(std::chrono::milliseconds timeout = std::chrono::seconds(5));
	bool running() const { return m_pid > 0; }
	pid_t pid() const { return m_pid; }
	const std::string &error() const { return m_error; }

	int sipPort() const { return m_sipPort; }
	// The first of the peer's ten audio RTP ports.
	int rtpBase() const { return m_rtpBase; }
	// The peer's direct address, sip:<name>@127.0.0.1:<port>.
	std::string directUri() const;
	// The folder the peer keeps its databases, tones and received audio (incoming-audio.wav) in.
	const std::string &runDir() const { return m_folder->path(); }

	// Sends one command line.
	bool send(const std::string &line);
	// Sends a command and waits for its "ok <verb>"; false on "error <verb> ..." or timeout.
	bool command(const std::string &line, std::chrono::milliseconds timeout = std::chrono::seconds(5));
	// The next event line matching the regular expression (POSIX extended, searched anywhere in the line), looking
	// only at lines after the previous match; nullopt on timeout or when the program ended first.
	std::optional<std::string> waitFor(const std::string &pattern,
	                                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
	// Whether any line so far matches, wherever the cursor is.
	bool seen(const std::string &pattern) const;
	// Every line so far, for failure messages.
	std::string transcript() const;

	// register, then wait for "registered" or "registration-failed"; true only for the first.
	bool registerUser(const std::string &user, const std::string &password, const std::string &display = "",
	                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
	void readLoop(int fd);

	std::string m_name;
	std::unique_ptr<RunFolder> m_folder;
	pid_t m_pid = -1;
	int m_in = -1;
	int m_sipPort = 0;
	int m_rtpBase = 0;
	std::string m_error;
	std::thread m_reader;
	mutable std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<std::string> m_lines;
	size_t m_cursor = 0;
	bool m_eof = false;
};
