/*
 * Provides thread ids, Sleep and critical sections for Windows-style code, using the standard
 * library; each critical section owns a recursive mutex.
 */
#include "win/Thread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

DWORD GetCurrentThreadId()
{
	static std::atomic<DWORD> next{1};
	// Each thread gets its id on its first call; ids start at 1 and are never reused.
	thread_local DWORD id = next.fetch_add(1);
	return id;
}

void Sleep(DWORD dwMilliseconds)
{
	// Sleep(0) yields the rest of the time slice instead of sleeping.
	if (dwMilliseconds == 0)
		std::this_thread::yield();
	else
		std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

static std::recursive_mutex *MutexOf(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex *>(cs->impl); }

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
	if (cs)
		cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
	if (!cs)
		return;
	delete MutexOf(cs);
	cs->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
	// A null critical section, or one never initialised or already deleted, is ignored silently.
	if (cs && cs->impl)
		MutexOf(cs)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return cs && cs->impl && MutexOf(cs)->try_lock() ? TRUE : FALSE; }

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
	if (cs && cs->impl)
		MutexOf(cs)->unlock();
}
