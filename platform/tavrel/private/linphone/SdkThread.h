// The SDK's own thread: it runs a loop that the back end drives (iterate the stack, hand out events) and
// executes tasks from other threads synchronously, one at a time.
//
// Between ticks the thread sleeps. By default it waits on its own condition for a task or the period; a back end
// whose stack has a main loop of its own hands in a Sleeper, so the thread sleeps in that loop and wakes for the
// stack's sockets and timers as well as for a task.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SdkThread {
public:
	using Period = std::function<std::chrono::milliseconds()>;
	struct Sleeper {
		// On the thread: sleeps up to the time given, less when the stack has work or wake was called.
		std::function<void(std::chrono::milliseconds)> sleep;
		// From any thread: ends the sleep under way, or the next one at once.
		std::function<void()> wake;
	};

	SdkThread() = default;
	~SdkThread();
	SdkThread(const SdkThread &) = delete;
	SdkThread &operator=(const SdkThread &) = delete;

	// Starts the thread: setUp runs first on it (false ends the thread at once), then tick at the latest every
	// period() until Stop, then tearDown. Gives setUp's result.
	bool Start(std::function<bool()> setUp, std::function<void()> tick, std::function<void()> tearDown, Period period);
	bool Start(std::function<bool()> setUp, std::function<void()> tick, std::function<void()> tearDown, int periodMs);
	// On the thread (from setUp, say): sleep with this from now on; an empty Sleeper goes back to the default.
	void UseSleeper(Sleeper sleeper);
	// Runs task on the thread and waits for it; on the thread itself it runs at once. False when stopped.
	bool Run(const std::function<void()> &task);
	// From any thread: ends the sleep under way (or the next one) without a task, for work the thread's tick
	// finds by itself.
	void Wake();
	// Runs tearDown on the thread and joins it. Safe to call twice; never call it on the thread itself.
	void Stop();
	bool IsCurrent() const { return std::this_thread::get_id() == m_id; }

private:
	void Loop(std::function<void()> tick, const Period &period);
	// Under m_mutex: wakes the thread wherever it sleeps.
	void WakeLocked();

	std::thread m_thread;
	std::thread::id m_id;
	std::mutex m_mutex;
	std::condition_variable m_wake;
	std::deque<std::function<void()>> m_tasks;
	std::function<void()> m_tearDown;
	Sleeper m_sleeper; // under m_mutex
	bool m_running = false;
	bool m_stopping = false;
};
