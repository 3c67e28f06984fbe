/*
 * Keeps one process-wide table, under a single mutex, of the handles issued here, each mapped to
 * its window object, the thread that registered it and its backing widget, plus a reverse map from
 * widget to handle and a map from thread id to that thread's ThreadQueue. Register issues a
 * handle, SetWidget links a widget and Unregister drops both entries. Post resolves a handle to
 * its thread and then to that thread's queue, and posts a MessageEvent there without releasing the
 * lock.
 */
#include "win/private/WindowRegistry.h"

#include "win/Thread.h"
#include "win/private/ThreadQueue.h"

#include <QCoreApplication>

#include <mutex>
#include <unordered_map>

namespace orvane::win {

namespace {

// thread is the id of the thread that called Register and decides which queue Post uses; widget
// stays null until SetWidget.
struct Record {
	CWnd *window = nullptr;
	DWORD thread = 0;
	QWidget *widget = nullptr;
};

struct State {
	std::mutex mutex;
	std::unordered_map<HWND, Record> windows;
	// Kept in step with Record::widget by SetWidget and Unregister, so a widget maps only to the
	// handle it currently backs.
	std::unordered_map<const QWidget *, HWND> widgets;
	// One queue per thread id; AddQueue overwrites an older entry for the same id.
	std::unordered_map<DWORD, ThreadQueue *> queues;
	// Handles count up in steps of 4 from a high start, like real handles, and are never reused.
	std::uintptr_t next = 0x10000;
};

State &state()
{
	static State *s = new State; // outlives every static destructor that might still post
	return *s;
}

} // namespace

HWND WindowRegistry::Register(CWnd *window)
{
	ThreadQueue::Current();
	State &s = state();
	std::lock_guard lock(s.mutex);
	// The first handle is 0x10000, the next 0x10004, and so on.
	HWND hWnd = reinterpret_cast<HWND>(s.next);
	s.next += 4;
	s.windows[hWnd] = Record{window, GetCurrentThreadId(), nullptr};
	return hWnd;
}

void WindowRegistry::Unregister(HWND hWnd)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.windows.find(hWnd);
	if (it == s.windows.end())
		return;
	if (it->second.widget)
		s.widgets.erase(it->second.widget);
	s.windows.erase(it);
}

// An unknown handle is ignored; the old widget's reverse entry is erased first, and a null widget
// just unlinks.
void WindowRegistry::SetWidget(HWND hWnd, QWidget *widget)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.windows.find(hWnd);
	if (it == s.windows.end())
		return;
	if (it->second.widget)
		s.widgets.erase(it->second.widget);
	it->second.widget = widget;
	if (widget)
		s.widgets[widget] = hWnd;
}

CWnd *WindowRegistry::Find(HWND hWnd)
{
	// A null handle returns without taking the lock.
	if (!hWnd)
		return nullptr;
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.windows.find(hWnd);
	return it == s.windows.end() ? nullptr : it->second.window;
}

HWND WindowRegistry::FindWidget(const QWidget *widget)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.widgets.find(widget);
	return it == s.widgets.end() ? nullptr : it->second;
}

bool WindowRegistry::IsLive(HWND hWnd) { return Find(hWnd) != nullptr; }

DWORD WindowRegistry::ThreadOf(HWND hWnd)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.windows.find(hWnd);
	// 0 for a handle that is not registered.
	return it == s.windows.end() ? 0 : it->second.thread;
}

std::size_t WindowRegistry::LiveCount()
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	return s.windows.size();
}

bool WindowRegistry::Post(const MSG &msg)
{
	if (!msg.hwnd)
		return false;
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.windows.find(msg.hwnd);
	if (it == s.windows.end())
		return false;
	// Two lookups, window to thread and thread to queue; either missing gives false.
	auto queue = s.queues.find(it->second.thread);
	if (queue == s.queues.end())
		return false;
	// Posted under the lock, so the queue cannot be deleted in between (it unregisters under the same lock).
	QCoreApplication::postEvent(queue->second, new MessageEvent(msg));
	return true;
}

// Needs no window: the message goes to whatever queue is registered for the thread id.
bool WindowRegistry::PostToThread(DWORD thread, const MSG &msg)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto queue = s.queues.find(thread);
	if (queue == s.queues.end())
		return false;
	QCoreApplication::postEvent(queue->second, new MessageEvent(msg));
	return true;
}

void WindowRegistry::AddQueue(ThreadQueue *queue)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	s.queues[queue->threadId()] = queue;
}

void WindowRegistry::RemoveQueue(ThreadQueue *queue)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.queues.find(queue->threadId());
	// Erases only if the entry still points to this queue, so a queue that a newer one for the
	// same thread replaced cannot remove the newer one.
	if (it != s.queues.end() && it->second == queue)
		s.queues.erase(it);
}

ThreadQueue *WindowRegistry::QueueOfThread(DWORD thread)
{
	State &s = state();
	std::lock_guard lock(s.mutex);
	auto it = s.queues.find(thread);
	return it == s.queues.end() ? nullptr : it->second;
}

} // namespace orvane::win
