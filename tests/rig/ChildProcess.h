// One helper program a test starts and must not outlive: its own process group, killed with the test program
// even when that crashes, output to a file, stopped with SIGTERM and then SIGKILL after a bounded wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
public:
	ChildProcess() = default;
	~ChildProcess(); // stops it
	ChildProcess(const ChildProcess &) = delete;
	ChildProcess &operator=(const ChildProcess &) = delete;

	// argv[0] is a path; env entries (NAME=value) are added to the test's environment; stdout and stderr go to
	// their files (/dev/null when empty). False when the program could not be started.
	bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &outputFile,
	           const std::string &errorFile);
	// SIGTERM, then SIGKILL to the group once the timeout has run; returns once the process is reaped.
	void stop(std::chrono::milliseconds timeout = std::chrono::seconds(3));
	// Whether it still runs (reaps it when it ended).
	bool running();
	pid_t pid() const { return m_pid; }

private:
	pid_t m_pid = -1;
};
