/*
 * Runs setUp, a tick loop and tearDown on one owned thread, and lets other threads hand it tasks
 * that they wait for. Start blocks until setUp has returned. Run queues a task under m_mutex and
 * wakes the thread. Loop takes the whole queue at once and runs it outside the lock. Stop sets
 * m_stopping, wakes the thread and joins it.
 */
#include "SdkThread.h"

#include <future>

SdkThread::~SdkThread() { Stop(); }

bool SdkThread::Start(std::function<bool()> setUp, std::function<void()> tick, std::function<void()> tearDown,
                      int periodMs)
{
	return Start(std::move(setUp), std::move(tick), std::move(tearDown),
	             [periodMs] { return std::chrono::milliseconds(periodMs); });
}

bool SdkThread::Start(std::function<bool()> setUp, std::function<void()> tick, std::function<void()> tearDown,
                      Period period)
{
	std::promise<bool> started;
	auto ready = started.get_future();
	m_tearDown = std::move(tearDown);
	// The id is known before setUp runs, so that setUp may already call what only the thread may.
	std::promise<void> idKnown;
	auto idReady = idKnown.get_future();
	// started is captured by reference: Start does not return before the thread has set its value.
	m_thread = std::thread([this, &started, idReady = std::move(idReady), setUp = std::move(setUp),
	                        tick = std::move(tick), period = std::move(period)]() mutable {
		idReady.wait();
		const bool ok = setUp();
		{
			std::lock_guard lock(m_mutex);
			m_running = ok;
		}
		started.set_value(ok);
		if (ok)
			Loop(std::move(tick), period);
	});
	// m_id is stored before idKnown is released, so IsCurrent is already true inside setUp.
	m_id = m_thread.get_id();
	idKnown.set_value();
	const bool ok = ready.get();
	if (!ok) {
		// After a failed setUp the thread ends right after set_value, so the join returns at once;
		// the cleared m_id makes IsCurrent false on every thread.
		m_thread.join();
		m_id = {};
	}
	return ok;
}

void SdkThread::UseSleeper(Sleeper sleeper)
{
	std::lock_guard lock(m_mutex);
	m_sleeper = std::move(sleeper);
}

void SdkThread::WakeLocked()
{
	m_wake.notify_one();
	if (m_sleeper.wake)
		m_sleeper.wake();
}

void SdkThread::Wake()
{
	std::lock_guard lock(m_mutex);
	WakeLocked();
}

bool SdkThread::Run(const std::function<void()> &task)
{
	if (IsCurrent()) {
		task();
		return true;
	}
	std::promise<void> done;
	auto finished = done.get_future();
	{
		std::lock_guard lock(m_mutex);
		// Run refuses before a successful setUp and once Stop has begun, so no task is left
		// waiting on a thread that will not take it.
		if (!m_running || m_stopping)
			return false;
		// task and done are captured by reference; Run waits on finished below, so both outlive
		// the call.
		m_tasks.push_back([&] {
			task();
			done.set_value();
		});
		WakeLocked();
	}
	finished.wait();
	return true;
}

void SdkThread::Loop(std::function<void()> tick, const Period &period)
{
	for (;;) {
		std::deque<std::function<void()>> tasks;
		bool stopping;
		const auto wait = period();
		{
			std::unique_lock lock(m_mutex);
			const auto waiting = [this] { return m_stopping || !m_tasks.empty(); };
			if (!waiting()) {
				if (std::function<void(std::chrono::milliseconds)> sleep = m_sleeper.sleep) {
					// A task queued while the lock is open wakes the sleep (or the next one) through the sleeper.
					lock.unlock();
					sleep(wait);
					lock.lock();
				} else {
					m_wake.wait_for(lock, wait, waiting);
				}
			}
			tasks.swap(m_tasks);
			stopping = m_stopping;
		}
		// Each task is followed by a tick, so three queued tasks give three ticks; a lone tick
		// runs only on a pass without tasks.
		for (auto &task : tasks) {
			task();
			tick();
		}
		// Tasks taken in the same pass as m_stopping still run before the loop ends.
		if (stopping)
			break;
		if (tasks.empty())
			tick();
	}
	if (m_tearDown)
		m_tearDown();
}

void SdkThread::Stop()
{
	{
		std::lock_guard lock(m_mutex);
		if (!m_running)
			return;
		m_stopping = true;
		WakeLocked();
	}
	if (m_thread.joinable() && !IsCurrent())
		m_thread.join();
	std::lock_guard lock(m_mutex);
	m_running = false;
	m_sleeper = {};
}
