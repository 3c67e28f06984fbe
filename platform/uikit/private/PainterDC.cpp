/*
 * Lends a Qt painter to device-context drawing code, saving and restoring the painter around it.
 */
#include "uikit/private/PainterDC.h"

#include "win/layers_only/PainterDC.h"

namespace uikit {

void WithPainterDC(QPainter &painter, HWND window, const std::function<void(CDC *)> &draw)
{
	painter.save();
	{
		orvane::win::PainterDC dc(painter, window);
		draw(&dc);
	}
	painter.restore();
}

} // namespace uikit
