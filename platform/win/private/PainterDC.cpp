/*
 * Lends a QPainter to GDI-style drawing as a device context, which is destroyed with this object.
 */
#include "win/layers_only/PainterDC.h"

#include "win/private/DeviceContexts.h"

namespace orvane::win {

PainterDC::PainterDC(QPainter &painter, HWND window)
{
	Attach(CreateDeviceContext(DeviceContext::Kind::Painter, window, &painter));
	m_owned = false;
}

PainterDC::~PainterDC() { DestroyDeviceContext(Detach()); }

} // namespace orvane::win
