// The application object, user-interface threads with their own queues, critical sections, message boxes.
#include "support/EventWait.h"
#include "win/MessageBox.h"
#include "win/Thread.h"
#include "win/WinApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A private message number above WM_USER; only the probe thread's message map routes it, to
// OnWork.
constexpr UINT WM_WORK = WM_USER + 1;

// These atomics are written on the probe thread and read on the test thread, sometimes from a
// WaitUntil predicate while that thread still runs.
std::atomic<int> g_threadMessages{0};
// Starts at -100 so a run in which ExitInstance never ran cannot match the expected 9.
std::atomic<int> g_exitCode{-100};
std::atomic<bool> g_destroyed{false};
std::atomic<DWORD> g_handlerThread{0};

// A user-interface thread that AfxBeginThread builds from its runtime class; it reports handled
// messages, its exit code and its own deletion through the globals above.
class CProbeThread : public CWinThread {
	DECLARE_DYNCREATE(CProbeThread)
public:
	// The test waits on this flag as its proof that the thread deleted itself once its loop ended.
	~CProbeThread() override { g_destroyed = true; }
	BOOL InitInstance() override { return TRUE; }
	int ExitInstance() override
	{
		g_exitCode = CWinThread::ExitInstance();
		return g_exitCode;
	}

protected:
	// Records the running thread's id so the test can check the handler ran on the thread that
	// owns the queue, not on the poster's.
	afx_msg void OnWork(WPARAM, LPARAM)
	{
		g_handlerThread = GetCurrentThreadId();
		++g_threadMessages;
	}
	DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CProbeThread, CWinThread)
BEGIN_MESSAGE_MAP(CProbeThread, CWinThread)
	ON_THREAD_MESSAGE(WM_WORK, OnWork)
END_MESSAGE_MAP()

TEST(WinThread, UserInterfaceThreadRunsItsQueueUntilWmQuitAndDeletesItself)
{
	// The globals outlive the test, so values from an earlier run must not satisfy the waits
	// below.
	g_threadMessages = 0;
	g_destroyed = false;
	CWinThread *thread = AfxBeginThread(RUNTIME_CLASS(CProbeThread));
	ASSERT_NE(thread, nullptr);
	// This id is the address PostThreadMessage uses to reach the new thread's queue.
	const DWORD id = thread->m_nThreadID;
	ASSERT_NE(id, 0u);
	EXPECT_NE(id, GetCurrentThreadId());
	// The 50 messages are posted before WM_QUIT; the count of 50 checks that every one was handled
	// before the quit ended the loop.
	for (int i = 0; i < 50; ++i)
		ASSERT_TRUE(PostThreadMessage(id, WM_WORK, 0, 0));
	ASSERT_TRUE(PostThreadMessage(id, WM_QUIT, 9, 0));
	ASSERT_TRUE(WaitUntil([] { return g_destroyed.load(); }, 10000));
	EXPECT_EQ(g_threadMessages.load(), 50);
	EXPECT_EQ(g_handlerThread.load(), id);
	EXPECT_EQ(g_exitCode.load(), 9);
	// Retried because the thread object can be deleted before its queue is gone; posting keeps
	// succeeding until then.
	ASSERT_TRUE(WaitUntil([id] { return !PostThreadMessage(id, WM_WORK, 0, 0); }, 5000))
	    << "a finished thread has no queue";
}

TEST(WinThread, WorkerThreadAndUnknownClasses)
{
	std::atomic<int> ran{0};
	CWinThread *worker = AfxBeginThread(
	    [](LPVOID p) -> UINT {
		    ++*static_cast<std::atomic<int> *>(p);
		    return 0;
	    },
	    &ran);
	ASSERT_NE(worker, nullptr);
	ASSERT_TRUE(WaitUntil([&] { return ran.load() == 1; }));
	// CWinApp is not dynamically creatable, so no thread is started and nullptr comes back.
	EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinApp)), nullptr) << "not dynamically creatable";
	EXPECT_FALSE(PostThreadMessage(0xFFFFFF, WM_WORK, 0, 0));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
	CRITICAL_SECTION cs;
	InitializeCriticalSection(&cs);
	EnterCriticalSection(&cs);
	// The owning thread enters a second time without blocking; two leaves are then needed before
	// another thread can enter.
	EnterCriticalSection(&cs);
	std::atomic<int> otherGot{-1};
	// otherGot starts at -1 so a thread that never ran is not read as FALSE.
	std::thread other([&] { otherGot = TryEnterCriticalSection(&cs); });
	other.join();
	EXPECT_EQ(otherGot.load(), FALSE);
	LeaveCriticalSection(&cs);
	LeaveCriticalSection(&cs);
	std::thread again([&] {
		otherGot = TryEnterCriticalSection(&cs);
		if (otherGot)
			LeaveCriticalSection(&cs);
	});
	again.join();
	EXPECT_EQ(otherGot.load(), TRUE);
	DeleteCriticalSection(&cs);
}

class CTestApp : public CWinApp {
public:
	CTestApp() : CWinApp(L"Orvane") {}
	std::vector<std::string> log;
	BOOL InitInstance() override
	{
		log.push_back("init");
		SetRegistryKey(L"Local AppWizard-Generated Applications");
		// Set before creation; after WinMain the test expects it to be nullptr again once the
		// window is destroyed.
		m_pMainWnd = &mainWindow;
		if (!mainWindow.CreateEx(0, L"Main", L"Orvane", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0))
			return FALSE;
		// Closing the main window ends the message loop.
		QTimer::singleShot(0, [this] { mainWindow.PostMessage(WM_CLOSE); });
		return TRUE;
	}
	int ExitInstance() override
	{
		log.push_back("exit");
		return CWinApp::ExitInstance();
	}
	CWnd mainWindow;
};

TEST(WinApp, RunsTheLoopUntilTheMainWindowIsDestroyed)
{
	CTestApp app;
	// Constructing the application registers it as the one AfxGetApp returns, named by the
	// constructor argument.
	EXPECT_EQ(AfxGetApp(), &app);
	EXPECT_EQ(std::wstring(AfxGetAppName()), L"Orvane");
	EXPECT_TRUE(AfxOleInit());
	char name[] = "orvane";
	char *argv[] = {name, nullptr};
	// argv ends with nullptr after its one entry; WinMain returns 0 once the timer's WM_CLOSE
	// destroys the main window, with exactly "init" then "exit" logged.
	EXPECT_EQ(app.WinMain(1, argv), 0);
	EXPECT_EQ(app.log, (std::vector<std::string>{"init", "exit"}));
	EXPECT_FALSE(app.mainWindow.IsWindow());
	EXPECT_EQ(app.m_pMainWnd, nullptr);
	EXPECT_EQ(std::wstring(app.m_pszRegistryKey), L"Local AppWizard-Generated Applications");
}

TEST(MessageBoxes, TheTestHandlerRecordsAndAnswers)
{
	CWinApp app(L"Orvane");
	std::vector<MessageBoxRequest> shown;
	// MB_TYPEMASK keeps only the button bits: MB_YESNO | MB_ICONQUESTION masks to MB_YESNO and
	// gets IDNO, while MB_ICONINFORMATION masks to MB_OK and gets IDOK.
	SetMessageBoxHandlerForTesting([&](const MessageBoxRequest &request) {
		shown.push_back(request);
		return (request.flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
	});
	EXPECT_EQ(AfxMessageBox(L"Load language file failed, Softphone will exit.", MB_ICONINFORMATION), IDOK);
	EXPECT_EQ(MessageBoxW(nullptr, L"Delete?", L"Contacts", MB_YESNO | MB_ICONQUESTION), IDNO);
	// Cleared before shown goes out of scope, since the handler holds it by reference, and so
	// later boxes are real ones again.
	SetMessageBoxHandlerForTesting(nullptr);
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0].text, CString(L"Load language file failed, Softphone will exit."));
	EXPECT_EQ(shown[0].caption, CString(L"Orvane")) << "titled with the application title";
	EXPECT_EQ(shown[0].flags, MB_ICONINFORMATION);
	EXPECT_EQ(shown[1].caption, CString(L"Contacts"));
	EXPECT_EQ(shown[1].flags, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBoxes, RealBoxIsAQtMessageBoxWithTheWin32Buttons)
{
	CWinApp app(L"Orvane");
	QString title;
	QString text;
	int buttons = 0;
	// A zero-delay timer fires only once an event loop runs, here the one inside the box
	// MessageBoxW shows, so the box is visible when searched and clicking No closes it.
	QTimer::singleShot(0, [&] {
		for (QWidget *w : QApplication::topLevelWidgets()) {
			if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
				title = box->windowTitle();
				text = box->text();
				buttons = int(box->standardButtons());
				box->button(QMessageBox::No)->click();
			}
		}
	});
	EXPECT_EQ(MessageBoxW(nullptr, L"Really?", nullptr, MB_YESNO), IDNO);
	EXPECT_EQ(title, QString("Orvane"));
	EXPECT_EQ(text, QString("Really?"));
	EXPECT_EQ(buttons, int(QMessageBox::Yes | QMessageBox::No));
}

} // namespace
