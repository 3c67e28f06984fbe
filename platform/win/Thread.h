// Thread basics: thread ids, Sleep and critical sections.
#pragma once

#include "win/WinTypes.h"

#include <memory>

// A small number naming the calling thread, issued on first use and never reused while the process runs.
DWORD GetCurrentThreadId();
void Sleep(DWORD dwMilliseconds);
constexpr DWORD INFINITE = 0xFFFFFFFF;

// A recursive lock, as on Windows: the owning thread may enter again and must leave as often.
struct CRITICAL_SECTION {
	void *impl = nullptr;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION *;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// MFC's wrapper of the same lock.
class CCriticalSection {
public:
	CCriticalSection() { InitializeCriticalSection(&m_sect); }
	~CCriticalSection() { DeleteCriticalSection(&m_sect); }
	CCriticalSection(const CCriticalSection &) = delete;
	CCriticalSection &operator=(const CCriticalSection &) = delete;
	BOOL Lock()
	{
		EnterCriticalSection(&m_sect);
		return TRUE;
	}
	BOOL Unlock()
	{
		LeaveCriticalSection(&m_sect);
		return TRUE;
	}

private:
	CRITICAL_SECTION m_sect;
};
