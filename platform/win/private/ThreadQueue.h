// The message queue of one thread: a QObject living on that thread to which posted messages are delivered
// as Qt events, so they are dispatched by whatever Qt event loop the thread runs (modal runs included), in the
// order each posting thread posted them.
#pragma once

#include "win/Messages.h"

#include <QEvent>
#include <QObject>

#include <functional>

namespace orvane::win {

class ThreadQueue : public QObject {
public:
	explicit ThreadQueue(DWORD threadId);
	~ThreadQueue() override;

	DWORD threadId() const { return m_threadId; }

	// The queue of the calling thread; on the Qt application's thread it is created on first use.
	static ThreadQueue *Current();

	// Set by the thread object that owns the thread (CWinThread): its PreTranslateMessage, its handling of
	// messages without a window, and what WM_QUIT does (by default it ends the thread's event loops).
	std::function<bool(MSG &)> preTranslate;
	std::function<void(MSG &)> threadMessage;
	std::function<void(int)> quit;

	bool event(QEvent *event) override;

	static QEvent::Type MessageEventType();

private:
	DWORD m_threadId;
};

class MessageEvent : public QEvent {
public:
	explicit MessageEvent(const MSG &msg) : QEvent(ThreadQueue::MessageEventType()), msg(msg) {}
	MSG msg;
};

} // namespace orvane::win
