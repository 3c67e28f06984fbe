#include "SdkThread.h"

#include <chrono>
#include <future>

SdkThread::~SdkThread() { Stop(); }

bool SdkThread::Start(std::function<bool()> setUp, std::function<void()> tick, std::function<void()> tearDown,
                      int periodMs)
{
	std::promise<bool> started;
	auto ready = started.get_future();
	m_tearDown = std::move(tearDown);
	m_thread = std::thread([this, &started, setUp = std::move(setUp), tick = std::move(tick), periodMs]() mutable {
		const bool ok = setUp();
		{
			std::lock_guard lock(m_mutex);
			m_running = ok;
		}
		started.set_value(ok);
		if (ok)
			Loop(std::move(tick), periodMs);
	});
	m_id = m_thread.get_id();
	const bool ok = ready.get();
	if (!ok) {
		m_thread.join();
		m_id = {};
	}
	return ok;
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
		if (!m_running || m_stopping)
			return false;
		m_tasks.push_back([&] {
			task();
			done.set_value();
		});
	}
	m_wake.notify_one();
	finished.wait();
	return true;
}

void SdkThread::Loop(std::function<void()> tick, int periodMs)
{
	auto next = std::chrono::steady_clock::now();
	for (;;) {
		std::deque<std::function<void()>> tasks;
		bool stopping;
		{
			std::unique_lock lock(m_mutex);
			m_wake.wait_until(lock, next, [this] { return m_stopping || !m_tasks.empty(); });
			tasks.swap(m_tasks);
			stopping = m_stopping;
		}
		for (auto &task : tasks) {
			task();
			tick();
		}
		if (stopping)
			break;
		if (std::chrono::steady_clock::now() >= next) {
			tick();
			next = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
		}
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
	}
	m_wake.notify_one();
	if (m_thread.joinable() && !IsCurrent())
		m_thread.join();
	std::lock_guard lock(m_mutex);
	m_running = false;
}
