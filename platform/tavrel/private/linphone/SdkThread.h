// The SDK's own thread: it runs a loop that the back end drives (iterate the stack, hand out events) and
// executes tasks from other threads synchronously, one at a time.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SdkThread {
public:
	SdkThread() = default;
	~SdkThread();
	SdkThread(const SdkThread &) = delete;
	SdkThread &operator=(const SdkThread &) = delete;

	// Starts the thread: setUp runs first on it (false ends the thread at once), then tick every periodMs until
	// Stop, then tearDown. Gives setUp's result.
	bool Start(std::function<bool()> setUp, std::function<void()> tick, std::function<void()> tearDown, int periodMs);
	// Runs task on the thread and waits for it; on the thread itself it runs at once. False when stopped.
	bool Run(const std::function<void()> &task);
	// Runs tearDown on the thread and joins it. Safe to call twice; never call it on the thread itself.
	void Stop();
	bool IsCurrent() const { return std::this_thread::get_id() == m_id; }

private:
	void Loop(std::function<void()> tick, int periodMs);

	std::thread m_thread;
	std::thread::id m_id;
	std::mutex m_mutex;
	std::condition_variable m_wake;
	std::deque<std::function<void()>> m_tasks;
	std::function<void()> m_tearDown;
	bool m_running = false;
	bool m_stopping = false;
};
