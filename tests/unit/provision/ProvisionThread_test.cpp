// The main window's worker thread: created from its run-time class, it holds an idle internet session, runs its
// message loop through any message until WM_QUIT and then deletes itself.
#include "core/ProvisionThread.h"
#include "support/EventWait.h"
#include "win/Messages.h"
#include "win/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>

namespace {

std::atomic<int> g_seen{0};
std::atomic<int> g_seenWithClosedSession{0};
std::atomic<DWORD> g_seenOnThread{0};
std::atomic<int> g_exitResult{-1};
std::atomic<bool> g_destroyed{false};

// Watches the thread without changing what it does.
class CWatchedProvisionThread : public CProvisionThread {
	DECLARE_DYNCREATE(CWatchedProvisionThread)
public:
	~CWatchedProvisionThread() override { g_destroyed = true; }
	BOOL PreTranslateMessage(MSG *pMsg) override
	{
		if (pMsg->message != WM_QUIT) {
			g_seenOnThread = GetCurrentThreadId();
			g_seenWithClosedSession += !Session().IsOpen();
			++g_seen;
		}
		return CProvisionThread::PreTranslateMessage(pMsg);
	}
	int ExitInstance() override
	{
		const int result = CProvisionThread::ExitInstance();
		g_exitResult = result;
		return result;
	}
};

IMPLEMENT_DYNCREATE(CWatchedProvisionThread, CProvisionThread)

TEST(ProvisionThread, IsCreatedFromItsRunTimeClassWithAnIdleSession)
{
	const CRuntimeClass *record = RUNTIME_CLASS(CProvisionThread);
	EXPECT_STREQ(record->m_lpszClassName, "CProvisionThread");
	EXPECT_TRUE(record->IsDerivedFrom(RUNTIME_CLASS(CWinThread)));
	CCmdTarget *object = record->CreateObject();
	auto *thread = dynamic_cast<CProvisionThread *>(object);
	ASSERT_NE(thread, nullptr);
	EXPECT_EQ(thread->GetRuntimeClass(), record);
	EXPECT_TRUE(thread->m_bAutoDelete);

	const CInternetSession &session = thread->Session();
	EXPECT_TRUE(session.IsOpen());
	EXPECT_EQ(session.GetAgent().str(),
	          L"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR "
	          L"3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; InfoPath.2)");
	EXPECT_EQ(session.GetContext(), 1u);
	EXPECT_EQ(session.GetAccessType(), INTERNET_OPEN_TYPE_PRECONFIG);
	delete thread;
}

TEST(ProvisionThread, RunsThroughAnyMessageUntilWmQuitThenDeletesItself)
{
	g_seen = 0;
	g_seenWithClosedSession = 0;
	g_exitResult = -1;
	g_destroyed = false;
	CWinThread *thread = AfxBeginThread(RUNTIME_CLASS(CWatchedProvisionThread), THREAD_PRIORITY_NORMAL);
	ASSERT_NE(thread, nullptr);
	const DWORD id = thread->m_nThreadID;
	ASSERT_NE(id, 0u);
	EXPECT_NE(id, GetCurrentThreadId());

	// Nothing but WM_QUIT ends it: not the messages that end windows, nor commands, timers or private ones.
	const UINT messages[] = {WM_CLOSE, WM_DESTROY, WM_COMMAND, WM_TIMER, WM_USER, WM_USER + 1029, WM_APP + 7};
	for (UINT message : messages)
		ASSERT_TRUE(PostThreadMessage(id, message, 1, 2)) << message;
	const int posted = int(std::size(messages));
	ASSERT_TRUE(WaitUntil([posted] { return g_seen.load() == posted; }, 10000));
	EXPECT_EQ(g_seenOnThread.load(), id);
	EXPECT_EQ(g_seenWithClosedSession.load(), 0) << "the session stays open while the thread runs";
	EXPECT_EQ(g_exitResult.load(), -1);
	EXPECT_FALSE(g_destroyed.load());
	ASSERT_TRUE(PostThreadMessage(id, WM_USER + 2, 0, 0)) << "still taking messages";

	// The exit posts WM_QUIT and does not wait; the thread ends with the quit code and deletes itself.
	ASSERT_TRUE(PostThreadMessage(id, WM_QUIT, 7, 0));
	ASSERT_TRUE(WaitUntil([] { return g_destroyed.load(); }, 10000));
	EXPECT_EQ(g_exitResult.load(), 7);
	EXPECT_EQ(g_seen.load(), posted + 1);
	ASSERT_TRUE(WaitUntil([id] { return !PostThreadMessage(id, WM_USER, 0, 0); }, 5000))
	    << "a finished thread has no queue";
}

} // namespace
