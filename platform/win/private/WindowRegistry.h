// The registry of live windows and of the threads that have message queues. Handles are issued here and never
// reused; every function that takes a handle from outside looks it up here instead of dereferencing it.
#pragma once

#include "win/Messages.h"

#include <cstddef>

class CWnd;
class QWidget;

namespace orvane::win {

class ThreadQueue;

class WindowRegistry {
public:
	static HWND Register(CWnd *window);
	static void Unregister(HWND hWnd);
	static void SetWidget(HWND hWnd, QWidget *widget);
	// The live window of a handle (to be dereferenced on the window's own thread only), or nullptr.
	static CWnd *Find(HWND hWnd);
	static HWND FindWidget(const QWidget *widget);
	static bool IsLive(HWND hWnd);
	static DWORD ThreadOf(HWND hWnd);
	static std::size_t LiveCount();

	// Queues a message for the thread of msg.hwnd (or for thread when hwnd is null); false when there is no
	// such window or queue. Safe from any thread.
	static bool Post(const MSG &msg);
	static bool PostToThread(DWORD thread, const MSG &msg);

	static void AddQueue(ThreadQueue *queue);
	static void RemoveQueue(ThreadQueue *queue);
	static ThreadQueue *QueueOfThread(DWORD thread);
};

} // namespace orvane::win
