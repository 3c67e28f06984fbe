// The SDK thread's loop with a sleeper of its own: how long it asks to sleep, that a task from another thread
// ends a sleep, that it ticks after every wake, and that the sleeper is no longer used once the thread stopped.
#include "tavrel/private/linphone/SdkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Sleeps on a condition until woken (a wake with no sleep under way ends the next one at once), and notes what
// it was asked for.
class FakeLoop {
public:
	SdkThread::Sleeper Sleeper()
	{
		return {[this](std::chrono::milliseconds limit) { Sleep(limit); }, [this] { Wake(); }};
	}
	void Sleep(std::chrono::milliseconds limit)
	{
		std::unique_lock lock(m_mutex);
		m_asked.push_back(limit);
		m_changed.notify_all();
		// Bounded whatever the limit, so a lost wake fails the test instead of hanging it.
		m_changed.wait_for(lock, std::min<std::chrono::milliseconds>(limit, 20s), [this] { return m_woken; });
		m_woken = false;
	}
	void Wake()
	{
		std::lock_guard lock(m_mutex);
		m_woken = true;
		++m_wakes;
		m_changed.notify_all();
	}
	// Waits until at least count sleeps began.
	bool WaitForSleeps(size_t count)
	{
		std::unique_lock lock(m_mutex);
		return m_changed.wait_for(lock, 10s, [&] { return m_asked.size() >= count; });
	}
	std::vector<std::chrono::milliseconds> Asked()
	{
		std::lock_guard lock(m_mutex);
		return m_asked;
	}
	int Wakes()
	{
		std::lock_guard lock(m_mutex);
		return m_wakes;
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_changed;
	std::vector<std::chrono::milliseconds> m_asked;
	bool m_woken = false;
	int m_wakes = 0;
};

constexpr auto kLongSleep = 60min; // longer than any test: only a wake ends it

TEST(SdkThread, ATaskEndsTheSleepAndIsFollowedByATick)
{
	FakeLoop loop;
	SdkThread thread;
	std::atomic<int> ticks{0};
	ASSERT_TRUE(thread.Start(
	    [&] {
		    thread.UseSleeper(loop.Sleeper());
		    return true;
	    },
	    [&] { ++ticks; }, [] {}, [] { return std::chrono::milliseconds(kLongSleep); }));
	ASSERT_TRUE(loop.WaitForSleeps(1));
	const int before = ticks;
	int ranOn = 0;
	const auto start = std::chrono::steady_clock::now();
	ASSERT_TRUE(thread.Run([&] { ranOn = thread.IsCurrent() ? 1 : 2; }));
	EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the task waited for the sleep to run out";
	EXPECT_EQ(ranOn, 1);
	ASSERT_TRUE(loop.WaitForSleeps(2));
	EXPECT_GT(ticks, before) << "no tick after the task";
	EXPECT_GE(loop.Wakes(), 1);
	for (const auto asked : loop.Asked())
		EXPECT_EQ(asked, kLongSleep);
	thread.Stop();
}

TEST(SdkThread, SleepsForWhatThePeriodSaysEachTime)
{
	FakeLoop loop;
	SdkThread thread;
	std::atomic<int> next{0};
	const std::chrono::milliseconds periods[] = {0ms, 5ms, 1ms, 0ms};
	ASSERT_TRUE(thread.Start(
	    [&] {
		    thread.UseSleeper(loop.Sleeper());
		    return true;
	    },
	    [] {}, [] {},
	    [&] {
		    const int i = next++;
		    return i < int(std::size(periods)) ? periods[i] : std::chrono::milliseconds(kLongSleep);
	    }));
	ASSERT_TRUE(loop.WaitForSleeps(std::size(periods) + 1));
	thread.Stop();
	const auto asked = loop.Asked();
	ASSERT_GE(asked.size(), std::size(periods) + 1);
	for (size_t i = 0; i < std::size(periods); ++i)
		EXPECT_EQ(asked[i], periods[i]) << "sleep " << i;
	EXPECT_EQ(asked[std::size(periods)], kLongSleep);
}

TEST(SdkThread, StopEndsTheSleepAndTheSleeperIsNotUsedAfterwards)
{
	FakeLoop loop;
	SdkThread thread;
	bool tornDown = false;
	ASSERT_TRUE(thread.Start(
	    [&] {
		    thread.UseSleeper(loop.Sleeper());
		    return true;
	    },
	    [] {}, [&] { tornDown = true; }, [] { return std::chrono::milliseconds(kLongSleep); }));
	ASSERT_TRUE(loop.WaitForSleeps(1));
	const auto start = std::chrono::steady_clock::now();
	thread.Stop();
	EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
	EXPECT_TRUE(tornDown);
	const int wakes = loop.Wakes();
	EXPECT_FALSE(thread.Run([] {}));
	thread.Stop();
	EXPECT_EQ(loop.Wakes(), wakes);
}

// Without a sleeper the thread waits on its own and still runs a task at once.
TEST(SdkThread, WithoutASleeperATaskStillEndsTheWait)
{
	SdkThread thread;
	std::atomic<int> ticks{0};
	ASSERT_TRUE(thread.Start([] { return true; }, [&] { ++ticks; }, [] {},
	                         [] { return std::chrono::milliseconds(kLongSleep); }));
	const auto start = std::chrono::steady_clock::now();
	bool ran = false;
	ASSERT_TRUE(thread.Run([&] { ran = true; }));
	EXPECT_TRUE(ran);
	EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
	thread.Stop();
	EXPECT_GE(ticks, 1);
}

} // namespace
