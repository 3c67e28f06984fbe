#include "uikit/private/PainterDC.h"

namespace uikit {

void WithPainterDC(QPainter &, const std::function<void(CDC *)> &draw)
{
	draw(nullptr);
}

} // namespace uikit
