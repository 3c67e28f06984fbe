/*
 * Drives and watches the test's X server as a second client. open connects, requires XTEST and
 * listens for top-level windows being created, mapped, unmapped and destroyed; the input methods
 * fake pointer and key events through XTEST and end with XSync, so their effect has reached the
 * server on return; the query methods read geometry, pixels, properties and selections. Events
 * reach m_events only when pump runs, which waitFor, events and clearEvents do.
 */
#include "support/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>

namespace {

// A window may go between two requests about it (a pop-up closing): the request fails, the test goes on. Xlib's
// own handler would end the process.
int IgnoreError(Display *, XErrorEvent *) { return 0; }

} // namespace

XClient::~XClient() { close(); }

bool XClient::open(const std::string &display)
{
	// Reopening drops the old connection and any recorded events.
	close();
	m_display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
	if (!m_display)
		return false;
	// The handler is process-wide, taking the errors of every Xlib connection in the program.
	XSetErrorHandler(IgnoreError);
	int event = 0, error = 0, major = 0, minor = 0;
	if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
		close();
		return false;
	}
	// SubstructureNotify on the root reports only its direct children, the top-level windows, not
	// those nested deeper.
	XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
	XSync(m_display, False);
	return true;
}

void XClient::close()
{
	if (m_display)
		XCloseDisplay(m_display);
	m_display = nullptr;
	m_events.clear();
}

void XClient::moveTo(QPoint at)
{
	if (!m_display)
		return;
	XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
	XSync(m_display, False);
}

void XClient::click(QPoint at, int button)
{
	if (!m_display)
		return;
	moveTo(at);
	// Press and release at the pointer's new place; button 1 is the left one.
	XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
	XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
	XSync(m_display, False);
}

void XClient::pressKey(const char *keyName)
{
	if (!m_display)
		return;
	// keyName is a keysym name as XStringToKeysym takes it; an unknown name, or a keysym with no
	// keycode on this server, sends nothing.
	const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keyName));
	if (!code)
		return;
	XTestFakeKeyEvent(m_display, code, True, CurrentTime);
	XTestFakeKeyEvent(m_display, code, False, CurrentTime);
	XSync(m_display, False);
}

void XClient::focus(WindowId window)
{
	if (!m_display || !window)
		return;
	XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
	XSync(m_display, False);
}

QRect XClient::screenRect()
{
	if (!m_display)
		return QRect();
	const int screen = DefaultScreen(m_display);
	return QRect(0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
}

QImage XClient::screen(const QRect &area)
{
	// Clipped to the screen first, since XGetImage fails on a rectangle reaching outside the root
	// window.
	const QRect wanted = area.intersected(screenRect());
	if (!m_display || wanted.isEmpty())
		return QImage();
	XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), wanted.x(), wanted.y(), unsigned(wanted.width()),
	                          unsigned(wanted.height()), AllPlanes, ZPixmap);
	if (!image)
		return QImage();
	QImage picture(wanted.size(), QImage::Format_RGB32);
	for (int y = 0; y < wanted.height(); ++y)
		for (int x = 0; x < wanted.width(); ++x)
			picture.setPixel(x, y, QRgb(XGetPixel(image, x, y) & 0xFFFFFF) | 0xFF000000u);
	XDestroyImage(image);
	return picture;
}

bool XClient::exists(WindowId window)
{
	if (!m_display || !window)
		return false;
	XWindowAttributes attributes;
	return XGetWindowAttributes(m_display, window, &attributes) != 0;
}

QRect XClient::rectOf(WindowId window)
{
	XWindowAttributes attributes;
	if (!m_display || !window || !XGetWindowAttributes(m_display, window, &attributes))
		return QRect();
	int x = 0, y = 0;
	Window child = 0;
	// The attributes' position is relative to the parent, so the origin is translated into root
	// coordinates.
	XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
	return QRect(x, y, attributes.width, attributes.height);
}

bool XClient::isViewable(WindowId window)
{
	XWindowAttributes attributes;
	return m_display && window && XGetWindowAttributes(m_display, window, &attributes) &&
	       attributes.map_state == IsViewable;
}

std::vector<XClient::WindowId> XClient::viewableWindowsOf(long pid)
{
	std::vector<WindowId> found;
	Window root = 0, parent = 0, *children = nullptr;
	unsigned int count = 0;
	// XQueryTree lists the root's direct children in stacking order, bottom first, so found keeps
	// that order.
	if (!m_display || !XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
		return found;
	const Atom pidProperty = XInternAtom(m_display, "_NET_WM_PID", False);
	for (unsigned int i = 0; i < count; ++i) {
		Atom type = 0;
		int format = 0;
		unsigned long items = 0, after = 0;
		unsigned char *data = nullptr;
		long owner = 0;
		// Reads one 32-bit CARDINAL; Xlib hands format-32 data back as an array of long, hence the
		// unsigned long read, and a window without the property keeps owner 0.
		if (XGetWindowProperty(m_display, children[i], pidProperty, 0, 1, False, XA_CARDINAL, &type, &format, &items,
		                       &after, &data) == Success &&
		    data && items == 1 && format == 32)
			owner = long(*reinterpret_cast<const unsigned long *>(data));
		if (data)
			XFree(data);
		// A pid of 0 matches every viewable window that lacks the property.
		if (owner == pid && isViewable(children[i]))
			found.push_back(children[i]);
	}
	if (children)
		XFree(children);
	return found;
}

void XClient::pump()
{
	while (m_display && XPending(m_display)) {
		XEvent event;
		XNextEvent(m_display, &event);
		WindowEvent record;
		switch (event.type) {
		case CreateNotify:
			// Only these four event types become records; Created carries the geometry the window
			// was made with, relative to its parent, the others an empty rect.
			record = {WindowEvent::Kind::Created, event.xcreatewindow.window,
			          QRect(event.xcreatewindow.x, event.xcreatewindow.y, event.xcreatewindow.width,
			                event.xcreatewindow.height)};
			break;
		case MapNotify:
			record = {WindowEvent::Kind::Mapped, event.xmap.window, QRect()};
			break;
		case UnmapNotify:
			record = {WindowEvent::Kind::Unmapped, event.xunmap.window, QRect()};
			break;
		case DestroyNotify:
			record = {WindowEvent::Kind::Destroyed, event.xdestroywindow.window, QRect()};
			break;
		default:
			continue;
		}
		m_events.push_back(record);
	}
}

bool XClient::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
	// condition is checked after each pump, so one already true returns at once, even with a zero
	// timeout.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	for (;;) {
		pump();
		if (condition())
			return true;
		const auto left =
		    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0 || !m_display)
			return false;
		pollfd poller{ConnectionNumber(m_display), POLLIN, 0};
		// Waits at most 20 ms at a time, so the condition is tested again even when it turns on
		// something other than X events.
		poll(&poller, 1, int(std::min<long>(left.count(), 20)));
	}
}

const std::vector<XClient::WindowEvent> &XClient::events()
{
	pump();
	return m_events;
}

void XClient::clearEvents()
{
	pump();
	// Pumps before clearing, so events already queued are discarded too instead of showing up on
	// the next read.
	m_events.clear();
}

std::vector<unsigned long> XClient::rootProperty(const char *name)
{
	std::vector<unsigned long> items;
	if (!m_display)
		return items;
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char *data = nullptr;
	const Atom property = XInternAtom(m_display, name, False);
	// Reads up to 1024 32-bit items of any type; a longer property is cut off there.
	if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 1024, False, AnyPropertyType, &type,
	                       &format, &count, &after, &data) == Success &&
	    data && format == 32) {
		const auto *values = reinterpret_cast<const unsigned long *>(data);
		items.assign(values, values + count);
	}
	if (data)
		XFree(data);
	return items;
}

bool XClient::hasNetWmState(WindowId window, const char *state)
{
	if (!m_display || !window)
		return false;
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char *data = nullptr;
	const Atom property = XInternAtom(m_display, "_NET_WM_STATE", False);
	const Atom wanted = XInternAtom(m_display, state, False);
	bool found = false;
	if (XGetWindowProperty(m_display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
	        Success &&
	    data && format == 32) {
		const auto *atoms = reinterpret_cast<const unsigned long *>(data);
		for (unsigned long i = 0; i < count; ++i)
			found = found || atoms[i] == wanted;
	}
	if (data)
		XFree(data);
	return found;
}

bool XClient::selectionOwned(const char *name)
{
	// Interning creates a missing atom, so an unknown name answers false instead of failing.
	return m_display && XGetSelectionOwner(m_display, XInternAtom(m_display, name, False)) != None;
}
