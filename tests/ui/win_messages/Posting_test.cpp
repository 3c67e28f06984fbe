// PostMessage across threads, posting to destroyed windows, SendMessage from another thread.
#include "support/EventWait.h"
#include "win/Thread.h"
#include "win/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_COUNT = WM_USER + 10;
constexpr int kThreads = 4;
constexpr int kPerThread = 10000;

class CCounterWnd : public CWnd {
public:
	std::vector<long> last = std::vector<long>(kThreads, -1);
	std::atomic<int> received{0};
	int outOfOrder = 0;
	DWORD handlerThread = 0;

protected:
	afx_msg LRESULT OnCount(WPARAM thread, LPARAM sequence)
	{
		if (thread >= WPARAM(kThreads) || sequence != last[thread] + 1)
			++outOfOrder;
		else
			last[thread] = long(sequence);
		handlerThread = GetCurrentThreadId();
		received.fetch_add(1);
		return sequence;
	}
	afx_msg LRESULT OnPayload(WPARAM payload, LPARAM)
	{
		delete reinterpret_cast<int *>(payload);
		received.fetch_add(1);
		return 0;
	}
	// A payload the sender keeps: only counted.
	afx_msg LRESULT OnBorrowedPayload(WPARAM, LPARAM)
	{
		received.fetch_add(1);
		return 0;
	}
	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCounterWnd, CWnd)
	ON_MESSAGE(WM_COUNT, OnCount)
	ON_MESSAGE(WM_USER + 8000, OnPayload)
	ON_MESSAGE(WM_USER + 8001, OnBorrowedPayload)
END_MESSAGE_MAP()

bool CreatePopup(CWnd &window)
{
	return window.CreateEx(0, L"Counter", L"", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
}

TEST(Posting, FourThreadsTenThousandEachArriveCompleteAndInPerThreadOrder)
{
	CCounterWnd window;
	ASSERT_TRUE(CreatePopup(window));
	const HWND hWnd = window.m_hWnd;
	std::atomic<int> refused{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; ++t) {
		threads.emplace_back([hWnd, t, &refused] {
			for (int i = 0; i < kPerThread; ++i) {
				if (!::PostMessage(hWnd, WM_COUNT, WPARAM(t), LPARAM(i)))
					refused.fetch_add(1);
			}
		});
	}
	for (auto &thread : threads)
		thread.join();
	EXPECT_EQ(refused.load(), 0);
	ASSERT_TRUE(WaitUntil([&] { return window.received.load() == kThreads * kPerThread; }, 60000))
	    << window.received.load();
	EXPECT_EQ(window.outOfOrder, 0);
	for (int t = 0; t < kThreads; ++t)
		EXPECT_EQ(window.last[size_t(t)], kPerThread - 1);
	EXPECT_EQ(window.handlerThread, GetCurrentThreadId());
}

TEST(Posting, NullUnknownAndDestroyedWindowsRefusePostsAndSends)
{
	EXPECT_FALSE(::PostMessage(nullptr, WM_COUNT, 0, 0));
	EXPECT_FALSE(::PostMessage(reinterpret_cast<HWND>(std::uintptr_t(0xDEADBEE0)), WM_COUNT, 0, 0));
	auto *window = new CCounterWnd;
	ASSERT_TRUE(CreatePopup(*window));
	const HWND hWnd = window->m_hWnd;
	ASSERT_TRUE(IsWindow(hWnd));
	window->DestroyWindow();
	delete window; // the handle now names freed memory's former owner: it must never be dereferenced
	EXPECT_FALSE(IsWindow(hWnd));
	// The SDK receiver's pattern: the poster still owns the payload when the post fails.
	auto *payload = new int(42);
	BOOL posted = ::PostMessage(hWnd, WM_USER + 8000, WPARAM(payload), 0);
	if (!posted)
		delete payload;
	EXPECT_FALSE(posted);
	EXPECT_EQ(::SendMessage(hWnd, WM_COUNT, 0, 0), 0);
	EXPECT_FALSE(::PostMessage(hWnd, WM_COUNT, 0, 0));
	PumpWaitingMessages();
}

TEST(Posting, PostsRacingTheWindowsDestructionNeverCrashOrLeak)
{
	auto *window = new CCounterWnd;
	ASSERT_TRUE(CreatePopup(*window));
	const HWND hWnd = window->m_hWnd;
	std::atomic<bool> stop{false};
	std::atomic<int> accepted{0};
	std::atomic<int> refusedAfterDestroy{0};
	std::atomic<bool> destroyed{false};
	// Payloads live in the test, so the leak checker sees only what the window layer itself keeps.
	static int payloads[20000];
	// The poster runs until told to stop (bounded), so it is still posting when the window goes however the
	// threads are scheduled.
	std::thread poster([&] {
		for (int i = 0; i < 2000000 && !stop.load(); ++i) {
			const bool wasDestroyed = destroyed.load();
			if (::PostMessage(hWnd, WM_USER + 8001, WPARAM(&payloads[i % 20000]), 0)) {
				accepted.fetch_add(1);
				EXPECT_FALSE(wasDestroyed);
			} else {
				if (wasDestroyed)
					refusedAfterDestroy.fetch_add(1);
			}
		}
	});
	const bool receiving = WaitUntil([&] { return window->received.load() > 100; }, 10000);
	window->DestroyWindow();
	destroyed.store(true);
	delete window;
	const bool refused = WaitUntil([&] { return refusedAfterDestroy.load() > 0; }, 10000);
	stop.store(true);
	poster.join();
	EXPECT_TRUE(receiving);
	EXPECT_TRUE(refused);
	// Messages still queued at destruction are dropped without reaching freed memory.
	PumpWaitingMessages();
	EXPECT_GT(refusedAfterDestroy.load(), 0);
}

TEST(Posting, SendMessageFromAnotherThreadRunsOnTheWindowsThread)
{
	CCounterWnd window;
	ASSERT_TRUE(CreatePopup(window));
	const HWND hWnd = window.m_hWnd;
	std::atomic<LRESULT> result{-1};
	std::thread sender([&] { result.store(::SendMessage(hWnd, WM_COUNT, 0, 0)); });
	ASSERT_TRUE(WaitUntil([&] { return result.load() != -1; }, 10000));
	sender.join();
	EXPECT_EQ(result.load(), 0);
	EXPECT_EQ(window.handlerThread, GetCurrentThreadId());
}

} // namespace
