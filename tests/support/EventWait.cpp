#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
	// Asked once per poll and never after it held: a condition may consume what it finds.
	QDeadlineTimer deadline(timeoutMs);
	for (;;) {
		if (condition())
			return true;
		if (deadline.hasExpired())
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
		QThread::usleep(500);
	}
}

void RunEventsFor(int ms)
{
	QDeadlineTimer deadline(ms);
	while (!deadline.hasExpired()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::usleep(500);
	}
}
