// Clocks and MFC's CTime: the millisecond tick counters and wall-clock time in seconds, formatted in local time.
//
// Tests can put both clocks under their control; the program always runs the system's.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <cstdint>
#include <functional>

// Milliseconds of a steady clock since an arbitrary start, wrapping at 2^32 as on Windows.
DWORD timeGetTime();
DWORD GetTickCount();
std::uint64_t GetTickCount64();
// Seconds since 1970-01-01 UTC; also stored through time when it is not null.
std::int64_t _time64(std::int64_t *time);

// A test clock for the tick counters (milliseconds) and for the wall clock (seconds); an empty function
// restores the system's.
void SetTickClockForTesting(std::function<std::uint64_t()> milliseconds);
void SetWallClockForTesting(std::function<std::int64_t()> seconds);

class CTime {
public:
	CTime() = default;
	explicit CTime(std::int64_t seconds) : m_time(seconds) {}
	static CTime GetCurrentTime();
	std::int64_t GetTime() const { return m_time; }
	// strftime over the local time, in the C locale (so %p is "AM" or "PM" whatever the user's locale).
	CString Format(const wchar_t *format) const;
	// The same over UTC.
	CString FormatGmt(const wchar_t *format) const;

private:
	std::int64_t m_time = 0;
};
