/*
 * Window timers are carried on Qt timers started by a single hub object, which is parented to the
 * application. Set replaces any timer already held for the same (window, id), starts a precise Qt
 * timer and records it in two maps that are kept in step: one from Qt id to timer, one from
 * (window, id) to Qt id. Kill and KillAll remove entries from both maps. timerEvent either calls
 * the timer procedure or delivers WM_TIMER through the queued path.
 */
#include "win/private/TimerHub.h"

#include "win/private/WindowAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimerEvent>

namespace orvane::win {

TimerHub *TimerHub::Instance()
{
	// The pointer goes null if the application deletes its child hub, so a later call builds a
	// fresh hub instead of using a dangling one.
	static QPointer<TimerHub> hub;
	if (!hub) {
		hub = new TimerHub;
		hub->setParent(QCoreApplication::instance());
	}
	return hub;
}

UINT_PTR TimerHub::Set(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
	// Setting a pair that already exists restarts it, so no key ever holds two Qt timers.
	Kill(hWnd, id);
	// Windows raises periods below 10 ms to 10 ms.
	int qtId = startTimer(int(elapse < 10 ? 10 : (elapse > 0x7FFFFFFF ? 0x7FFFFFFF : elapse)), Qt::PreciseTimer);
	// startTimer returns 0 on failure, and nothing is recorded then.
	if (qtId == 0)
		return 0;
	m_byQtId[qtId] = Timer{hWnd, id, proc};
	m_byWindow[{hWnd, id}] = qtId;
	// An id of 0 still returns a nonzero value, so the caller can tell success from failure; the
	// timer stays stored under 0.
	return id == 0 ? 1 : id;
}

bool TimerHub::Kill(HWND hWnd, UINT_PTR id)
{
	auto it = m_byWindow.find({hWnd, id});
	if (it == m_byWindow.end())
		return false;
	killTimer(it->second);
	m_byQtId.erase(it->second);
	m_byWindow.erase(it);
	return true;
}

void TimerHub::KillAll(HWND hWnd)
{
	// Keys sort by window, then by id, so (hWnd, 0) is the first possible key of this window, and
	// the loop stops at the first key that belongs to another window.
	for (auto it = m_byWindow.lower_bound({hWnd, 0}); it != m_byWindow.end() && it->first.first == hWnd;) {
		killTimer(it->second);
		m_byQtId.erase(it->second);
		it = m_byWindow.erase(it);
	}
}

void TimerHub::timerEvent(QTimerEvent *event)
{
	auto it = m_byQtId.find(event->timerId());
	if (it == m_byQtId.end())
		return;
	Timer timer = it->second; // the handler may kill or reset this timer
	MSG msg;
	msg.hwnd = timer.hWnd;
	msg.message = WM_TIMER;
	msg.wParam = timer.id;
	msg.lParam = LPARAM(reinterpret_cast<std::uintptr_t>(timer.proc));
	if (timer.proc) {
		if (WindowAccess::PreTranslate(msg))
			return;
		// The time handed to the procedure counts in milliseconds from the first procedure call,
		// not from system start.
		static QElapsedTimer clock;
		if (!clock.isValid())
			clock.start();
		timer.proc(timer.hWnd, WM_TIMER, timer.id, DWORD(clock.elapsed()));
		return;
	}
	WindowAccess::DeliverQueued(msg);
}

} // namespace orvane::win
