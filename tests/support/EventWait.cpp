#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
	QDeadlineTimer deadline(timeoutMs);
	while (!condition()) {
		if (deadline.hasExpired())
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
		if (!condition())
			QThread::usleep(500);
	}
	return true;
}

void RunEventsFor(int ms)
{
	QDeadlineTimer deadline(ms);
	while (!deadline.hasExpired()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::usleep(500);
	}
}
