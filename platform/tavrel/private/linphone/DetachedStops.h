// Stops that run on a thread of their own: an instance uninitialised from its own thread cannot join itself, so
// another thread ends it, and that may take the whole exit drain. The process must not destroy its statics (and
// the stack's) under such a stop: at exit it waits for the stops under way, up to a bound, so that a stop that
// hangs cannot hang the exit.
#pragma once

#include <chrono>
#include <functional>

class DetachedStops {
public:
	// The exit drain, the core's teardown (a few seconds when the registrar does not answer) and a margin for a
	// loaded machine.
	static constexpr std::chrono::milliseconds kExitLimit{10000};

	// Runs stop on a new thread; the process's exit waits for it (the first call arranges that wait).
	static void Start(std::function<void()> stop);
	// True once no stop is under way; false when the limit ran out first.
	static bool Wait(std::chrono::milliseconds limit);
};
