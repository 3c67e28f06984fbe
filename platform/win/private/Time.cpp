/*
 * Supplies tick and wall clocks that tests can replace, and formats times through strftime_l. Both
 * clock getters take the same mutex, and a test clock is called while that lock is held.
 */
#include "win/Time.h"

#include <QString>

#include <chrono>
#include <ctime>
#include <locale.h>
#include <mutex>
#include <time.h>

namespace {

std::mutex &clockMutex()
{
	static std::mutex lock;
	return lock;
}

std::function<std::uint64_t()> &tickClock()
{
	static std::function<std::uint64_t()> clock;
	return clock;
}

std::function<std::int64_t()> &wallClock()
{
	static std::function<std::int64_t()> clock;
	return clock;
}

// Output is capped at 512 bytes; strftime_l returns 0 when the text does not fit, which yields an
// empty string.
CString format(std::int64_t seconds, const wchar_t *pattern, bool local)
{
	if (!pattern || !*pattern)
		return {};
	const time_t t = time_t(seconds);
	struct tm parts {};
	if (!(local ? localtime_r(&t, &parts) : gmtime_r(&t, &parts)))
		return {};
	// The C locale keeps day and month names the same whatever the user's locale.
	static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
	const QByteArray narrow = QString::fromWCharArray(pattern).toUtf8();
	char buffer[512];
	const size_t n = strftime_l(buffer, sizeof buffer, narrow.constData(), &parts, cLocale);
	return CString(QString::fromUtf8(buffer, int(n)).toStdWString());
}

} // namespace

std::uint64_t GetTickCount64()
{
	{
		std::lock_guard lock(clockMutex());
		if (tickClock())
			return tickClock()();
	}
	// The steady clock's epoch is unspecified, so ticks are meaningful only as differences.
	const auto now = std::chrono::steady_clock::now().time_since_epoch();
	return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Truncated to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }
DWORD timeGetTime() { return DWORD(GetTickCount64()); }

std::int64_t _time64(std::int64_t *out)
{
	std::int64_t now = 0;
	{
		std::lock_guard lock(clockMutex());
		// Seconds since the Unix epoch, unless a test clock is set.
		now = wallClock() ? wallClock()() : std::int64_t(std::time(nullptr));
	}
	if (out)
		*out = now;
	return now;
}

void SetTickClockForTesting(std::function<std::uint64_t()> milliseconds)
{
	std::lock_guard lock(clockMutex());
	tickClock() = std::move(milliseconds);
}

void SetWallClockForTesting(std::function<std::int64_t()> seconds)
{
	std::lock_guard lock(clockMutex());
	wallClock() = std::move(seconds);
}

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }
CString CTime::Format(const wchar_t *pattern) const { return format(m_time, pattern, true); }
CString CTime::FormatGmt(const wchar_t *pattern) const { return format(m_time, pattern, false); }
