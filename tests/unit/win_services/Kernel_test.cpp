/*
 * Tests the kernel, clock, keyboard and internet-session calls by checking the results and
 * last-error codes Windows programs rely on. The named-event tests run this same test binary again
 * as a child process. The global eventChild object runs before the tests and, when
 * ORVANE_EVENT_CHILD is set, creates the event, prints one line and then exits or waits. probe()
 * starts such a child and returns that line. The clock and keyboard tests install test hooks and
 * clear them with an empty function before they finish, so later tests see the real sources again.
 */
#include "support/TempHome.h"
#include "win/InternetSession.h"
#include "win/Kernel.h"
#include "win/Keyboard.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const wchar_t eventName[] = L"Orvane";

// A separate process that takes the event and reports what it saw: "probe" ends at once, "hold" stays.
struct EventChild {
	// Runs during static initialization, before any test, so a child started with
	// ORVANE_EVENT_CHILD never reaches the tests. Without the variable it does nothing and the
	// binary runs its tests as usual.
	EventChild()
	{
		const char *mode = std::getenv("ORVANE_EVENT_CHILD");
		if (!mode)
			return;
		HANDLE event = CreateEventW(nullptr, TRUE, FALSE, eventName);
		// The line reads "handle" or "null", then the last error, for example "handle 0" for a
		// creator that found no existing event.
		std::printf("%s %u\n", event ? "handle" : "null", unsigned(GetLastError()));
		// The flush is needed because _exit below skips stdio flushing, and the parent reads this
		// line through a pipe.
		std::fflush(stdout);
		// "hold" keeps the event handle open forever, since pause() returns only after a signal,
		// until the parent kills the process.
		if (std::strcmp(mode, "hold") == 0)
			for (;;)
				pause();
		_exit(0);
	}
} eventChild;

QProcessEnvironment childEnvironment(const char *mode)
{
	QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
	environment.insert("ORVANE_EVENT_CHILD", mode);
	return environment;
}

// Starts a fresh "probe" child and returns its trimmed line, or "timeout" if it does not finish
// within 20 seconds.
std::string probe()
{
	QProcess child;
	child.setProcessEnvironment(childEnvironment("probe"));
	child.start(QCoreApplication::applicationFilePath(), QStringList());
	if (!child.waitForFinished(20000))
		return "timeout";
	return child.readAllStandardOutput().trimmed().toStdString();
}

TEST(NamedEvent, SecondInstanceSeesItUntilTheFirstIsKilled)
{
	TempHome home;
	QProcess first;
	first.setProcessEnvironment(childEnvironment("hold"));
	first.start(QCoreApplication::applicationFilePath(), QStringList());
	ASSERT_TRUE(first.waitForStarted(20000));
	// Waiting for the holder's line makes sure the event exists before the probes run.
	ASSERT_TRUE(first.waitForReadyRead(20000));
	EXPECT_EQ(first.readLine().trimmed().toStdString(), "handle 0");

	// While the holder lives, another process and this one both get a handle, but with a nonzero
	// last error.
	EXPECT_EQ(probe(), "handle 183");
	HANDLE here = CreateEventW(nullptr, TRUE, FALSE, eventName);
	EXPECT_NE(here, nullptr);
	EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
	EXPECT_TRUE(CloseHandle(here));

	// SIGKILL gives the holder no chance to close its handle. The final "handle 0" shows the name
	// is freed once its process is gone, not only through CloseHandle.
	kill(pid_t(first.processId()), SIGKILL);
	ASSERT_TRUE(first.waitForFinished(20000));
	EXPECT_EQ(probe(), "handle 0");
}

TEST(NamedEvent, SameProcessAndNames)
{
	TempHome home;
	HANDLE a = CreateEventW(nullptr, TRUE, FALSE, eventName);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
	HANDLE b = CreateEventW(nullptr, TRUE, FALSE, eventName);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
	// Names differing only in characters that are spelled out in the lock file stay apart.
	HANDLE c = CreateEventW(nullptr, TRUE, FALSE, L"Orvane/..");
	EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
	HANDLE d = CreateEventW(nullptr, TRUE, FALSE, L"Orvane_..");
	EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
	EXPECT_TRUE(CloseHandle(a));
	EXPECT_TRUE(CloseHandle(b));
	// Once both handles to the name are closed, creating it again reports ERROR_SUCCESS, so the
	// name lasts only while a handle is open.
	HANDLE again = CreateEventW(nullptr, TRUE, FALSE, eventName);
	EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
	for (HANDLE h : {c, d, again})
		EXPECT_TRUE(CloseHandle(h));
	// A handle that is already closed fails a second close with ERROR_INVALID_HANDLE.
	EXPECT_FALSE(CloseHandle(again));
	EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Version, ReportsSixPointOne)
{
	OSVERSIONINFOW info;
	EXPECT_FALSE(GetVersionEx(&info)); // size not set
	info.dwOSVersionInfoSize = sizeof info;
	ASSERT_TRUE(GetVersionEx(&info));
	EXPECT_EQ(info.dwMajorVersion, 6u);
	EXPECT_EQ(info.dwMinorVersion, 1u);
	EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
	OSVERSIONINFOEXW ex;
	ex.dwOSVersionInfoSize = sizeof ex;
	ASSERT_TRUE(GetVersionExW(&ex));
	EXPECT_EQ(ex.dwMajorVersion, 6u);
}

TEST(InternetSession, OpensAndClosesWithoutNetwork)
{
	CInternetSession session(L"Mozilla/5.0", 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
	EXPECT_TRUE(session.IsOpen());
	EXPECT_EQ(session.GetContext(), 1u);
	EXPECT_EQ(session.GetAgent(), CString(L"Mozilla/5.0"));
	session.Close();
	// The second Close on a closed session must do no harm.
	session.Close();
	EXPECT_FALSE(session.IsOpen());
}

TEST(Clock, TicksFollowTheTestClockAndWrap)
{
	// now is 2^32 + 5. The 32-bit tick functions keep only the low 32 bits, so they read 5, then
	// 1005 after adding 1000.
	std::uint64_t now = 0x1'0000'0005ull;
	SetTickClockForTesting([&] { return now; });
	EXPECT_EQ(timeGetTime(), 5u);
	EXPECT_EQ(GetTickCount(), 5u);
	now += 1000;
	EXPECT_EQ(timeGetTime(), 1005u);
	// An empty function restores the real clock. The two real reads are only checked to be less
	// than a second apart, using unsigned subtraction.
	SetTickClockForTesting({});
	const DWORD a = GetTickCount();
	const DWORD b = GetTickCount();
	EXPECT_LE(b - a, 1000u);
}

TEST(Clock, LocalTimeFormatsInTheCLocale)
{
	// TZ is saved and restored at the end because setenv and tzset change process-wide state that
	// later tests would see.
	const char *oldTz = std::getenv("TZ");
	const std::string saved = oldTz ? oldTz : "";
	setenv("TZ", "UTC", 1);
	tzset();
	SetWallClockForTesting([] { return std::int64_t(1781456400); }); // 2026-06-14 17:00:00 UTC
	std::int64_t stored = 0;
	EXPECT_EQ(_time64(&stored), 1781456400);
	EXPECT_EQ(stored, 1781456400);
	const CTime when = CTime::GetCurrentTime();
	EXPECT_EQ(when.Format(L"%Y-%m-%d %H:%M:%S %p"), CString(L"2026-06-14 17:00:00 PM"));
	// The epoch formats with %p as AM, showing the C locale's day-period names.
	EXPECT_EQ(CTime(0).Format(L"%Y-%m-%d %H:%M:%S %p"), CString(L"1970-01-01 00:00:00 AM"));
	setenv("TZ", "Asia/Shanghai", 1);
	tzset();
	// Format uses the time zone in effect when it is called. The same instant in Asia/Shanghai is
	// eight hours ahead, so 17:00 becomes 01:00 the next day, while FormatGmt stays at 17.
	EXPECT_EQ(when.Format(L"%Y-%m-%d %H:%M:%S %p"), CString(L"2026-06-15 01:00:00 AM"));
	EXPECT_EQ(when.FormatGmt(L"%H"), CString(L"17"));
	SetWallClockForTesting({});
	if (oldTz)
		setenv("TZ", saved.c_str(), 1);
	else
		unsetenv("TZ");
	tzset();
}

constexpr int shiftKey = 0x10, controlKey = 0x11, altKey = 0x12;

TEST(Keyboard, ModifiersFromQtInput)
{
	QWindow window;
	window.resize(50, 50);
	window.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
	// A key that is down reads as negative (top bit of the SHORT set); a key that is up reads as
	// zero or more.
	EXPECT_GE(GetKeyState(shiftKey), 0);
	QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
	EXPECT_LT(GetKeyState(shiftKey), 0);
	EXPECT_LT(GetAsyncKeyState(0xA0), 0);
	EXPECT_GE(GetKeyState(controlKey), 0);
	QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
	EXPECT_GE(GetAsyncKeyState(shiftKey), 0);
	QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
	EXPECT_LT(GetKeyState(altKey), 0);
	QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
}

TEST(Keyboard, TestStateReplacesTheRealOne)
{
	// The hook's answer replaces the real state for both GetKeyState and GetAsyncKeyState, so only
	// control reads as down. After it is cleared, control reads as up again.
	SetKeyStateForTesting([](int key) { return key == controlKey; });
	EXPECT_LT(GetAsyncKeyState(controlKey), 0);
	EXPECT_GE(GetAsyncKeyState(shiftKey), 0);
	EXPECT_LT(GetKeyState(controlKey), 0);
	SetKeyStateForTesting({});
	EXPECT_GE(GetAsyncKeyState(controlKey), 0);
}

} // namespace
