/*
 * Emulates a caption drag with an application-wide event filter: Begin ends any running drag and
 * records the press point and window position; left-button moves then reposition the window and
 * are swallowed, and a release or lost button ends it.
 */
#include "win/private/CaptionDrag.h"

#include <QApplication>
#include <QMouseEvent>

namespace orvane::win {

namespace {

CaptionDrag *t_running = nullptr;

} // namespace

void CaptionDrag::Begin(QWidget *widget, QPoint screenPoint)
{
	if (t_running)
		t_running->End();
	if (!widget || !qApp)
		return;
	t_running = new CaptionDrag(widget->window(), screenPoint);
	qApp->installEventFilter(t_running);
}

CaptionDrag::CaptionDrag(QWidget *window, QPoint screenPoint)
    : m_window(window), m_pressScreen(screenPoint), m_startTopLeft(window->pos())
{
}

void CaptionDrag::End()
{
	if (t_running == this)
		t_running = nullptr;
	qApp->removeEventFilter(this);
	deleteLater();
}

bool CaptionDrag::eventFilter(QObject *, QEvent *event)
{
	if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease)
		return false;
	const auto *mouse = static_cast<QMouseEvent *>(event);
	if (!m_window || event->type() == QEvent::MouseButtonRelease || !(mouse->buttons() & Qt::LeftButton)) {
		End();
		return false;
	}
	// Press at (100,50), window at (10,10), pointer now at (130,45): the window moves to (40,5).
	m_window->move(m_startTopLeft + (mouse->globalPos() - m_pressScreen));
	return true;
}

} // namespace orvane::win
