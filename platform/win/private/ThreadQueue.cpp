/*
 * Receives posted messages as MessageEvent events on its thread. Messages with a window go to
 * WindowAccess; the rest pass through preTranslate, then WM_QUIT handling, then threadMessage.
 */
#include "win/private/ThreadQueue.h"

#include "win/Thread.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowRegistry.h"

#include <QCoreApplication>
#include <QThread>

namespace orvane::win {

static thread_local ThreadQueue *t_current = nullptr;

ThreadQueue::ThreadQueue(DWORD threadId) : m_threadId(threadId)
{
	// Becomes the thread's current queue only when constructed on that same thread.
	if (threadId == GetCurrentThreadId())
		t_current = this;
	WindowRegistry::AddQueue(this);
}

ThreadQueue::~ThreadQueue()
{
	WindowRegistry::RemoveQueue(this);
	if (t_current == this)
		t_current = nullptr;
}

ThreadQueue *ThreadQueue::Current()
{
	if (t_current)
		return t_current;
	QCoreApplication *app = QCoreApplication::instance();
	if (app && QThread::currentThread() == app->thread())
		return new ThreadQueue(GetCurrentThreadId()); // owned by the application, deleted with it
	return nullptr;
}

QEvent::Type ThreadQueue::MessageEventType()
{
	static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
	return type;
}

bool ThreadQueue::event(QEvent *event)
{
	if (event->type() != MessageEventType())
		return QObject::event(event);
	MSG msg = static_cast<MessageEvent *>(event)->msg;
	if (msg.hwnd) {
		WindowAccess::DeliverQueued(msg);
		return true;
	}
	if (preTranslate && preTranslate(msg))
		return true;
	// Without a quit callback, this exits the application loop on the application thread, or else
	// the current QThread's loop.
	if (msg.message == WM_QUIT) {
		if (quit)
			quit(int(msg.wParam));
		else if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
			QCoreApplication::exit(int(msg.wParam));
		else
			QThread::currentThread()->exit(int(msg.wParam));
		return true;
	}
	if (threadMessage)
		threadMessage(msg);
	// Returns true even without a threadMessage handler, so the event counts as handled.
	return true;
}

} // namespace orvane::win
