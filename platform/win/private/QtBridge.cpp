#include "win/layers_only/QtBridge.h"

#include "win/private/DeviceContexts.h"
#include "win/private/PointerShape.h"
#include "win/private/WindowAccess.h"
#include "win/private/WindowPosChanging.h"
#include "win/private/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <optional>

namespace orvane::win {

namespace {

// The Qt event being delivered as a message, whose own handling DefWindowProc may run.
struct PendingDefault {
	CWnd *window;
	UINT message;
	QEvent *event;
	const std::function<bool(QEvent *)> *run;
	QPointer<QWidget> widget;
	bool ran = false;
	PendingDefault *outer = nullptr;
};
thread_local PendingDefault *t_pending = nullptr;

// Where the pointer was at the last pointer input, in screen coordinates, as a message queue stamps its messages.
// Asking the cursor instead would cost a round trip to the X server for every message made (each paint and key
// among them); it is asked only once, for the messages before the first pointer input.
thread_local std::optional<QPoint> t_lastPointer;

void NotePointer(QPoint global) { t_lastPointer = global; }

MSG MakeMsg(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	MSG msg;
	msg.hwnd = hWnd;
	msg.message = message;
	msg.wParam = wParam;
	msg.lParam = lParam;
	if (!t_lastPointer)
		t_lastPointer = QCursor::pos();
	msg.pt = POINT{t_lastPointer->x(), t_lastPointer->y()};
	return msg;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
	WPARAM keys = 0;
	if (buttons & Qt::LeftButton)
		keys |= MK_LBUTTON;
	if (buttons & Qt::RightButton)
		keys |= MK_RBUTTON;
	if (buttons & Qt::MiddleButton)
		keys |= MK_MBUTTON;
	if (modifiers & Qt::ShiftModifier)
		keys |= MK_SHIFT;
	if (modifiers & Qt::ControlModifier)
		keys |= MK_CONTROL;
	return keys;
}

LPARAM PointLParam(QPoint p) { return MAKELPARAM(WORD(short(p.x())), WORD(short(p.y()))); }

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
	int column = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : -1;
	if (type == QEvent::MouseMove)
		return WM_MOUSEMOVE;
	if (column < 0)
		return 0;
	static const UINT table[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
	                                 {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
	                                 {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
	int row = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
	return table[column][row];
}

// The character a key gives, as WM_CHAR would carry it; 0 for none. Control characters other than Backspace,
// Tab, Enter and Escape stay with the key-down (Qt's handling of e.g. Ctrl+V runs there).
wchar_t CharOf(const QKeyEvent *event)
{
	const QVector<uint> text = event->text().toUcs4();
	if (text.isEmpty())
		return 0;
	uint c = text.front();
	if (c == 0x7F)
		return 0;
	if (c < 0x20 && c != 0x08 && c != 0x09 && c != 0x0D && c != 0x1B)
		return 0;
	return wchar_t(c);
}

LPARAM KeyLParam(int vk, bool repeat, bool up, bool alt)
{
	DWORD value = 1;
	if (IsExtendedKey(vk))
		value |= 1u << 24;
	if (alt)
		value |= 1u << 29;
	if (repeat || up)
		value |= 1u << 30;
	if (up)
		value |= 1u << 31;
	return LPARAM(value);
}

bool DeliverInput(HWND hWnd, const MSG &msg, QEvent *event, const std::function<bool(QEvent *)> &qtDefault)
{
	MSG copy = msg;
	if (WindowAccess::PreTranslate(copy))
		return false;
	if (!IsWindow(hWnd))
		return false;
	return WindowAccess::CallWithQtDefault(copy, event, qtDefault);
}

bool ForwardKey(CWnd *window, QKeyEvent *event, const std::function<bool(QEvent *)> &qtDefault)
{
	const bool down = event->type() == QEvent::KeyPress;
	const int vk = VirtualKeyFromQt(event->key(), event->modifiers());
	const wchar_t ch = down ? CharOf(event) : 0;
	if (!vk && !ch)
		return qtDefault(event);
	const bool alt = event->modifiers() & Qt::AltModifier;
	const HWND hWnd = window->m_hWnd;
	UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
	LPARAM lParam = KeyLParam(vk, event->isAutoRepeat(), !down, alt);
	event->accept();
	if (!vk) {
		// A character with no key of its own (composed text): only WM_CHAR.
		DeliverInput(hWnd, MakeMsg(hWnd, alt ? WM_SYSCHAR : WM_CHAR, ch, lParam), event, qtDefault);
		event->accept();
		return true;
	}
	if (!ch) {
		DeliverInput(hWnd, MakeMsg(hWnd, message, WPARAM(vk), lParam), event, qtDefault);
		event->accept();
		return true;
	}
	// A key that types a character: Qt's handling belongs to the character (as an edit control inserts it on
	// WM_CHAR), and the character follows unless the key-down was consumed before dispatch.
	MSG keyDown = MakeMsg(hWnd, message, WPARAM(vk), lParam);
	if (WindowAccess::PreTranslate(keyDown)) {
		event->accept();
		return true;
	}
	static const std::function<bool(QEvent *)> nothing = [](QEvent *) { return true; };
	WindowAccess::CallWithQtDefault(keyDown, event, nothing);
	if (IsWindow(hWnd))
		DeliverInput(hWnd, MakeMsg(hWnd, alt ? WM_SYSCHAR : WM_CHAR, ch, lParam), event, qtDefault);
	event->accept();
	return true;
}

} // namespace

bool WindowAccess::CallWithQtDefault(const MSG &msg, QEvent *event, const std::function<bool(QEvent *)> &qtDefault)
{
	CWnd *window = WindowRegistry::Find(msg.hwnd);
	if (!window)
		return false;
	PendingDefault pending{window, msg.message, event, &qtDefault, QPointer<QWidget>(window->m_widget)};
	pending.outer = t_pending;
	t_pending = &pending;
	Call(msg.hwnd, msg.message, msg.wParam, msg.lParam);
	t_pending = pending.outer;
	return pending.ran;
}

bool WindowAccess::RunPendingQtDefault(CWnd *window, UINT message)
{
	PendingDefault *pending = t_pending;
	if (!pending || pending->window != window || pending->message != message || pending->ran)
		return false;
	pending->ran = true;
	if (!pending->widget)
		return false;
	return (*pending->run)(pending->event);
}

bool ForwardQtEvent(BridgeBase &bridge, QWidget *widget, QEvent *event, const std::function<bool(QEvent *)> &qtDefault)
{
	CWnd *window = bridge.BridgedWindow();
	if (!window || !window->m_hWnd)
		return qtDefault(event);
	const HWND hWnd = window->m_hWnd;
	switch (event->type()) {
	case QEvent::KeyPress:
	case QEvent::KeyRelease:
		return ForwardKey(window, static_cast<QKeyEvent *>(event), qtDefault);
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonRelease:
	case QEvent::MouseButtonDblClick:
	case QEvent::MouseMove: {
		auto *mouse = static_cast<QMouseEvent *>(event);
		NotePointer(mouse->globalPos());
		UINT message = MouseMessage(event->type(), mouse->button());
		// Input that reached the window says the pointer is over it, whatever the cursor position reports.
		widget->setProperty("orvanePointerIn", true);
		if (!message)
			return qtDefault(event);
		if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
			AskForPointerShape(hWnd, message);
			if (!IsWindow(hWnd))
				return true;
		}
		DeliverInput(hWnd,
		             MakeMsg(hWnd, message, MouseKeys(mouse->buttons(), mouse->modifiers()), PointLParam(mouse->pos())),
		             event, qtDefault);
		event->accept();
		return true;
	}
	case QEvent::Wheel: {
		auto *wheel = static_cast<QWheelEvent *>(event);
		NotePointer(wheel->globalPosition().toPoint());
		int delta = wheel->angleDelta().y();
		WPARAM wParam = MAKEWPARAM(WORD(MouseKeys(wheel->buttons(), wheel->modifiers())), WORD(short(delta)));
		// The wheel message carries screen coordinates.
		DeliverInput(hWnd, MakeMsg(hWnd, WM_MOUSEWHEEL, wParam, PointLParam(wheel->globalPosition().toPoint())), event,
		             qtDefault);
		event->accept();
		return true;
	}
	case QEvent::ContextMenu: {
		auto *menu = static_cast<QContextMenuEvent *>(event);
		if (menu->reason() == QContextMenuEvent::Mouse)
			NotePointer(menu->globalPos());
		DeliverInput(hWnd, MakeMsg(hWnd, WM_CONTEXTMENU, WPARAM(hWnd), PointLParam(menu->globalPos())), event,
		             qtDefault);
		event->accept();
		return true;
	}
	case QEvent::Paint: {
		// A paint begins with the erase of the background, which the window may answer (WM_ERASEBKGND): here when
		// WM_PAINT is left to the default, from BeginPaint when the window paints itself.
		const std::function<bool(QEvent *)> erasingDefault = [hWnd, &qtDefault](QEvent *e) {
			SendEraseBackground(hWnd);
			return qtDefault(e);
		};
		WindowAccess::CallWithQtDefault(MakeMsg(hWnd, WM_PAINT, 0, 0), event, erasingDefault);
		return true;
	}
	case QEvent::Close:
		// The window procedure decides: WM_CLOSE's default destroys the window (or cancels a modal run).
		event->ignore();
		WindowAccess::Call(hWnd, WM_CLOSE, 0, 0);
		return true;
	case QEvent::Resize: {
		bool result = qtDefault(event);
		if (!IsWindow(hWnd))
			return result;
		SIZE &last = WindowAccess::LastSize(*window);
		QSize size = widget->size();
		if (widget->isWindow() && (last.cx != size.width() || last.cy != size.height()) &&
		    !ApplyingAskedPos::IsApplying(hWnd)) {
			// A resize Qt made itself: the window is asked now, and a size it changes is applied at once (the
			// resize that gives reaches the window as the one WM_SIZE).
			const QRect g = widget->geometry();
			const WINDOWPOS pos = AskWindowPos(hWnd, g.x(), g.y(), g.width(), g.height(), SWP_NOMOVE | SWP_NOZORDER);
			if (!IsWindow(hWnd))
				return result;
			if (pos.cx != g.width() || pos.cy != g.height()) {
				const ApplyingAskedPos applying(hWnd);
				widget->resize(std::max(pos.cx, 0), std::max(pos.cy, 0));
				return result;
			}
		}
		if (last.cx != size.width() || last.cy != size.height()) {
			last = SIZE{size.width(), size.height()};
			UINT kind = widget->isMinimized() ? SIZE_MINIMIZED : widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
			WindowAccess::Call(hWnd, WM_SIZE, kind, MAKELPARAM(WORD(size.width()), WORD(size.height())));
		}
		return result;
	}
	case QEvent::Move: {
		bool result = qtDefault(event);
		if (IsWindow(hWnd)) {
			QPoint p = widget->isWindow() ? widget->geometry().topLeft() : widget->pos();
			WindowAccess::Call(hWnd, WM_MOVE, 0, PointLParam(p));
		}
		return result;
	}
	case QEvent::FocusIn:
	case QEvent::FocusOut: {
		bool result = qtDefault(event);
		if (IsWindow(hWnd))
			WindowAccess::Call(hWnd, event->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
		return result;
	}
	case QEvent::Leave: {
		widget->setProperty("orvanePointerIn", false);
		bool result = qtDefault(event);
		if (IsWindow(hWnd) && WindowAccess::TrackLeave(*window)) {
			WindowAccess::TrackLeave(*window) = false;
			WindowAccess::Call(hWnd, WM_MOUSELEAVE, 0, 0);
		}
		return result;
	}
	default:
		return qtDefault(event);
	}
}

void BridgeWidgetGone(BridgeBase &bridge, QWidget *widget)
{
	CWnd *window = bridge.BridgedWindow();
	bridge.DetachWindow();
	if (window)
		WindowAccess::WidgetGone(window, widget);
}

QWidget *WidgetOf(HWND hWnd)
{
	CWnd *window = WindowRegistry::Find(hWnd);
	return window ? WindowAccess::Widget(*window) : nullptr;
}

QWidget *WidgetOf(const CWnd *window) { return window && window->m_hWnd ? WindowAccess::Widget(*window) : nullptr; }

CWnd *WindowOfWidget(const QWidget *widget)
{
	for (; widget; widget = widget->parentWidget()) {
		if (HWND hWnd = WindowRegistry::FindWidget(widget))
			return WindowRegistry::Find(hWnd);
	}
	return nullptr;
}

LRESULT NotifyParentCommand(CWnd &control, WORD code)
{
	HWND parent = GetParent(control.m_hWnd);
	if (!parent)
		return 0;
	return SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(control.GetDlgCtrlID()), code),
	                   LPARAM(reinterpret_cast<std::uintptr_t>(control.m_hWnd)));
}

LRESULT NotifyParent(CWnd &control, UINT code, NMHDR *header)
{
	HWND parent = GetParent(control.m_hWnd);
	if (!parent)
		return 0;
	NMHDR local;
	NMHDR *hdr = header ? header : &local;
	hdr->hwndFrom = control.m_hWnd;
	hdr->idFrom = UINT_PTR(control.GetDlgCtrlID());
	hdr->code = code;
	return SendMessage(parent, WM_NOTIFY, WPARAM(control.GetDlgCtrlID()),
	                   LPARAM(reinterpret_cast<std::uintptr_t>(hdr)));
}

QImage RenderWindow(HWND hWnd)
{
	QWidget *widget = WidgetOf(hWnd);
	if (!widget)
		return QImage();
	if (!widget->testAttribute(Qt::WA_WState_Polished))
		widget->ensurePolished();
	return widget->grab().toImage();
}

} // namespace orvane::win
