// The bridge between Qt widgets and windows, for the platform layers (never for system code).
//
// Every window's widget is a WindowBridge<W>: W's events are translated into the window's Win32 messages
// (keys with virtual-key codes, mouse buttons and moves in client coordinates, wheel, paint, close, size,
// focus, mouse leave); W's own handling of an input, paint or close event runs only when the window's
// procedure passes the message to DefWindowProc. Size, move and focus changes are notifications: W's handling
// runs first, then the message is sent.
#pragma once

#include "win/Wnd.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <utility>

namespace orvane::win {

class BridgeBase {
public:
	virtual ~BridgeBase() = default;
	// The window this widget backs; nullptr once the window is destroyed.
	CWnd *BridgedWindow() const { return m_window; }
	void DetachWindow() { m_window = nullptr; }

protected:
	CWnd *m_window = nullptr;
};

bool ForwardQtEvent(BridgeBase &bridge, QWidget *widget, QEvent *event, const std::function<bool(QEvent *)> &qtDefault);
void BridgeWidgetGone(BridgeBase &bridge, QWidget *widget);

template <class QtWidget> class WindowBridge : public QtWidget, public BridgeBase {
public:
	template <class... Args> explicit WindowBridge(CWnd *window, Args &&...args) : QtWidget(std::forward<Args>(args)...)
	{
		m_window = window;
		this->setMouseTracking(true);
	}
	~WindowBridge() override { BridgeWidgetGone(*this, this); }

protected:
	bool event(QEvent *event) override
	{
		return ForwardQtEvent(*this, this, event, [this](QEvent *e) { return QtWidget::event(e); });
	}
};

// The widget of a window (nullptr for a null or destroyed one), and the window a widget or its nearest
// ancestor backs.
QWidget *WidgetOf(HWND hWnd);
QWidget *WidgetOf(const CWnd *window);
CWnd *WindowOfWidget(const QWidget *widget);

// A control telling its parent: WM_COMMAND (id, code) with the control's handle, or WM_NOTIFY with the header
// filled in (code, the control's id and handle) at the start of a larger record when one is given.
LRESULT NotifyParentCommand(CWnd &control, WORD code);
LRESULT NotifyParent(CWnd &control, UINT code, NMHDR *header = nullptr);

// Shows a window its creation makes visible (the kit's top-level windows). A top-level one reaches the screen when the
// event loop next runs, so that its maker may still hide it: a window created visible and hidden at once is never
// mapped.
void ShowCreatedWindow(CWnd &window);

// The window as it would appear on screen, children included.
QImage RenderWindow(HWND hWnd);

// Regions (win/Region.h) as Qt regions, and a region made from an image's pixels that are not the mask colour.
QRegion RegionOf(HRGN hRgn);
HRGN CreateRegionHandle(const QRegion &region);
QRegion RegionFromMask(const QImage &image, QRgb maskColour);

} // namespace orvane::win
