// The end of the session (SIGTERM, SIGINT) from the program's first moment: a signal raised before the message
// loop runs is caught, reaches the windows at the first events processed (here a start-up modal run), ends that
// run, lets no later run wait for a user and keeps the loop from starting. An uncaught signal would end this
// test program itself.
#include "win/WinApp.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Records the session-end messages it receives.
class CRecordingWnd : public CWnd {
public:
	explicit CRecordingWnd(std::vector<std::string> &log, const char *name) : m_log(log), m_name(name) {}
	LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
	{
		if (message == WM_QUERYENDSESSION)
			m_log.push_back(m_name + ":query");
		else if (message == WM_ENDSESSION)
			m_log.push_back(m_name + ":end" + (wParam ? "(TRUE)" : "(FALSE)"));
		return CWnd::WindowProc(message, wParam, lParam);
	}

private:
	std::vector<std::string> &m_log;
	std::string m_name;
};

// The start-up of a program that is told to end while it still starts: the signal comes before any window
// exists, then a modal window runs (as a login window does), then another, then the main window is made.
class CStartingApp : public CWinApp {
public:
	explicit CStartingApp(int signal) : CWinApp(L"Orvane"), m_signal(signal) {}
	std::vector<std::string> log;
	CRecordingWnd mainWindow{log, "main"};

	BOOL InitInstance() override
	{
		raise(m_signal);
		log.push_back("raised");
		CRecordingWnd login(log, "login");
		log.push_back("first run " + std::to_string(login.DoModal()));
		CRecordingWnd second(log, "second");
		log.push_back("second run " + std::to_string(second.DoModal()));
		m_pMainWnd = &mainWindow;
		if (!mainWindow.CreateEx(0, L"Main", L"Orvane", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0))
			return FALSE;
		// Ends a loop that should never have started, so that the fault fails the test instead of hanging it.
		QTimer::singleShot(3000, [this] {
			log.push_back("loop ran");
			mainWindow.DestroyWindow();
		});
		return TRUE;
	}
	int ExitInstance() override
	{
		log.push_back("exit");
		return CWinApp::ExitInstance();
	}

private:
	int m_signal;
};

class SessionEndAtStartUp : public ::testing::TestWithParam<int> {};

TEST_P(SessionEndAtStartUp, EndsTheStartUpModalRunAndTheLoopDoesNotStart)
{
	CStartingApp app(GetParam());
	char name[] = "orvane";
	char *argv[] = {name, nullptr};
	EXPECT_EQ(app.WinMain(1, argv), 0);
	EXPECT_EQ(app.log, (std::vector<std::string>{"raised", "login:query", "login:end(TRUE)",
	                                             "first run " + std::to_string(IDCANCEL),
	                                             "second run " + std::to_string(IDCANCEL), "exit"}));
	if (app.mainWindow.IsWindow())
		app.mainWindow.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndAtStartUp, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
	                         return info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

TEST(SessionEndAtStartUp, AfterTheApplicationEndsTheSignalsAreNoLongerCaught)
{
	// The former handling comes back: a handler this test installs before is in place again afterwards.
	static volatile sig_atomic_t seen = 0;
	struct sigaction mine = {}, previous = {};
	mine.sa_handler = [](int) { seen = 1; };
	sigemptyset(&mine.sa_mask);
	ASSERT_EQ(sigaction(SIGTERM, &mine, &previous), 0);
	{
		CStartingApp app(SIGTERM);
		char name[] = "orvane";
		char *argv[] = {name, nullptr};
		app.WinMain(1, argv);
		EXPECT_EQ(seen, 0) << "the application's own handler caught its signal";
		if (app.mainWindow.IsWindow())
			app.mainWindow.DestroyWindow();
	}
	raise(SIGTERM);
	EXPECT_EQ(seen, 1);
	sigaction(SIGTERM, &previous, nullptr);
}

} // namespace
