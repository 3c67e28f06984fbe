// What the settings window's snapshot tests measure: whether a control's area of a rendered window holds ink.
#pragma once

#include "win/Wnd.h"

#include <QImage>
#include <QRect>

namespace settings_test {

// How many pixels differ from the rectangle's top-left pixel: a drawn text leaves some.
inline int inkIn(const QImage &image, const QRect &area)
{
	const QRect r = area.intersected(image.rect());
	if (r.isEmpty())
		return 0;
	const QRgb ground = image.pixel(r.topLeft());
	int ink = 0;
	for (int y = r.top(); y <= r.bottom(); ++y)
		for (int x = r.left(); x <= r.right(); ++x)
			ink += image.pixel(x, y) != ground;
	return ink;
}

// The control's rectangle in the coordinates of the top-level window.
inline QRect rectIn(CWnd &top, CWnd *control)
{
	if (!control)
		return {};
	CRect r;
	control->GetWindowRect(&r);
	top.ScreenToClient(&r);
	return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace settings_test
