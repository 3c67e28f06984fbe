// A lock that the same thread may take again while holding it, as a Windows critical section allows.
#pragma once

#include <mutex>

class ThreadMutex {
public:
	ThreadMutex() = default;
	virtual ~ThreadMutex() = default;
	ThreadMutex(const ThreadMutex &) = delete;
	ThreadMutex &operator=(const ThreadMutex &) = delete;

	virtual void Lock();
	virtual void Unlock();

private:
	std::recursive_mutex m_mutex;
};
