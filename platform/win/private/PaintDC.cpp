#include "win/PaintDC.h"

#include "win/Wnd.h"
#include "win/layers_only/QtBridge.h"
#include "win/private/DeviceContexts.h"

using orvane::win::DeviceContext;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint)
{
	if (!paint || !IsWindow(hWnd))
		return nullptr;
	*paint = PAINTSTRUCT{};
	const HDC hdc = orvane::win::CreateDeviceContext(DeviceContext::Kind::Window, hWnd);
	paint->hdc = hdc;
	QWidget *widget = orvane::win::WidgetOf(hWnd);
	if (widget && widget->testAttribute(Qt::WA_WState_InPaintEvent)) {
		paint->rcPaint = RECT{0, 0, widget->width(), widget->height()};
		paint->fErase = TRUE;
		// The erase is the window's to answer; nonzero means it erased the background itself.
		paint->fErase =
		    SendMessage(hWnd, WM_ERASEBKGND, WPARAM(reinterpret_cast<std::uintptr_t>(hdc)), 0) ? FALSE : TRUE;
	}
	return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT *paint)
{
	if (!paint)
		return FALSE;
	return orvane::win::DestroyDeviceContext(paint->hdc) ? TRUE : FALSE;
}

CPaintDC::CPaintDC(CWnd *window) : m_hWnd(window ? window->m_hWnd : nullptr)
{
	if (HDC hdc = ::BeginPaint(m_hWnd, &m_ps)) {
		// Attached so FromHandle finds this object; EndPaint releases it.
		Attach(hdc);
		m_owned = false;
	}
}

CPaintDC::~CPaintDC()
{
	Detach();
	::EndPaint(m_hWnd, &m_ps);
}
