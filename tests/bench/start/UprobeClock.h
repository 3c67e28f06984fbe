// When a process first runs a function of its program file, taken by the kernel: a uprobe on the function's entry
// (the uprobe event source of perf_event_open, no tracing file system needed), sampled with CLOCK_MONOTONIC and
// given on the system clock, so the time compares with a capture's receive times. Nothing is logged by or added to the
// program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

class UprobeClock {
public:
	UprobeClock() = default;
	~UprobeClock();
	UprobeClock(const UprobeClock &) = delete;
	UprobeClock &operator=(const UprobeClock &) = delete;

	// Watches pid entering symbol (its mangled name) of the ELF file program, or with onReturn leaving it; false
	// with why() otherwise.
	bool Attach(const std::string &program, const std::string &symbol, pid_t pid, bool onReturn = false);
	// The first entry (or return) so far; nullopt before it.
	std::optional<std::chrono::system_clock::time_point> FirstEntry() const;
	const std::string &why() const { return m_why; }

private:
	int m_fd = -1;
	void *m_ring = nullptr;
	size_t m_ringSize = 0;
	std::string m_why;
};
