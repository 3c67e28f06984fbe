// DefWindowProc's WM_NCLBUTTONDOWN with HTCAPTION: the top-level window follows the pointer until the left button
// is released. Mouse moves meanwhile only move it (as Win32's move loop takes them); the release goes on as usual.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace orvane::win {

class CaptionDrag : public QObject {
public:
	// Starts a drag of widget's top-level window from the pointer's screen position; ends any drag before.
	static void Begin(QWidget *widget, QPoint screenPoint);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	CaptionDrag(QWidget *window, QPoint screenPoint);
	void End();

	QPointer<QWidget> m_window;
	QPoint m_pressScreen;
	QPoint m_startTopLeft;
};

} // namespace orvane::win
