/*
 * A picture file is shown over a window's widget as a scaled child label, and removed when the
 * file name is empty. The work is queued to the application object's thread, so the widget is
 * looked up there, and a window that is gone by then is skipped.
 */
#include "win/layers_only/VideoSurface.h"

#include "win/layers_only/QtBridge.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>

namespace orvane::win {

namespace {
constexpr const char *kPictureName = "orvaneVideoPicture";
}

void ShowVideoPicture(HWND hWnd, const std::string &file)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return;
	QMetaObject::invokeMethod(
	    app,
	    [hWnd, file] {
		    QWidget *widget = WidgetOf(hWnd);
		    if (!widget)
			    return;
		    // The label is found by its object name among direct children, so repeated calls reuse
		    // one label.
		    auto *picture = widget->findChild<QLabel *>(kPictureName, Qt::FindDirectChildrenOnly);
		    if (file.empty()) {
			    delete picture;
			    return;
		    }
		    const QImage image(QString::fromStdString(file));
		    // A file that cannot be read leaves any current picture in place.
		    if (image.isNull())
			    return;
		    if (!picture) {
			    picture = new QLabel(widget);
			    picture->setObjectName(kPictureName);
			    picture->setScaledContents(true);
			    // Mouse events pass through the picture to the window under it.
			    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
		    }
		    picture->setGeometry(widget->rect());
		    picture->setPixmap(QPixmap::fromImage(image));
		    picture->show();
	    },
	    Qt::QueuedConnection);
}

} // namespace orvane::win
