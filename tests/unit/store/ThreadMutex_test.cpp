#include "core/ThreadMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Like a critical section: the owner may enter again, another thread waits until it has left as often.
TEST(ThreadMutex, ReentrantForItsOwnerExclusiveForOthers)
{
	ThreadMutex mutex;
	mutex.Lock();
	mutex.Lock();
	std::atomic<bool> entered{false};
	std::thread other([&] {
		mutex.Lock();
		entered = true;
		mutex.Unlock();
	});
	mutex.Unlock();
	EXPECT_FALSE(entered.load());
	mutex.Unlock();
	other.join();
	EXPECT_TRUE(entered.load());
}
