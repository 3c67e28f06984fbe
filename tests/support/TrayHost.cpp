/*
 * Acts as the tray manager on the test's X server. start opens its own connection, takes the
 * _NET_SYSTEM_TRAY_S0 selection with a small panel window, announces it with a MANAGER message and
 * runs Serve on a thread. Serve reads dock requests, and Dock reparents each icon into the panel,
 * sends it XEMBED_EMBEDDED_NOTIFY and records it under the lock that icons() also takes. stop
 * wakes the thread through a pipe, joins it, then closes everything and resets the fields, so it
 * may be called any number of times.
 */
#include "support/TrayHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr long kRequestDock = 0;    // the tray protocol's SYSTEM_TRAY_REQUEST_DOCK
constexpr long kEmbeddedNotify = 0; // XEMBED_EMBEDDED_NOTIFY
constexpr int kIconSize = 24;

} // namespace

TrayHost::~TrayHost() { stop(); }

bool TrayHost::start()
{
	// Drops any earlier session first, so a second start begins from nothing.
	stop();
	m_display = XOpenDisplay(nullptr);
	if (!m_display)
		return false;
	const int screen = DefaultScreen(m_display);
	const Window root = RootWindow(m_display, screen);
	m_selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
	m_opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
	m_xembed = XInternAtom(m_display, "_XEMBED", False);
	// Another manager already owns the selection; start gives up instead of taking it over.
	if (XGetSelectionOwner(m_display, m_selection) != None) {
		stop();
		return false;
	}
	// The panel: kept above everything and out of the window manager's hands, as a desktop's panel is.
	XSetWindowAttributes attributes;
	attributes.override_redirect = True;
	attributes.background_pixel = 0x303030;
	attributes.event_mask = SubstructureNotifyMask;
	const int width = DisplayWidth(m_display, screen), height = DisplayHeight(m_display, screen);
	m_panel = XCreateWindow(m_display, root, width - kIconSize - 4, height - kIconSize - 4, kIconSize, kIconSize, 0,
	                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
	                        &attributes);
	XMapRaised(m_display, m_panel);
	XSetSelectionOwner(m_display, m_selection, m_panel, CurrentTime);
	// Programs that wait for a tray learn of this one from the MANAGER message on the root window.
	XEvent manager{};
	manager.xclient.type = ClientMessage;
	manager.xclient.window = root;
	manager.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
	manager.xclient.format = 32;
	manager.xclient.data.l[0] = CurrentTime;
	manager.xclient.data.l[1] = long(m_selection);
	manager.xclient.data.l[2] = long(m_panel);
	XSendEvent(m_display, root, False, StructureNotifyMask, &manager);
	XSync(m_display, False);
	// XSync makes the ownership and the MANAGER message reach the server before the check; the
	// pipe made here is what lets stop wake the thread.
	if (XGetSelectionOwner(m_display, m_selection) != m_panel || pipe(m_wake) != 0) {
		stop();
		return false;
	}
	m_thread = std::thread([this] { Serve(); });
	return true;
}

void TrayHost::stop()
{
	if (m_thread.joinable()) {
		const char wake = 1;
		// One byte on the pipe makes Serve's poll return; the write's result is ignored.
		if (write(m_wake[1], &wake, 1) != 1) {
		}
		m_thread.join();
	}
	for (int &end : m_wake) {
		if (end >= 0)
			::close(end);
		end = -1;
	}
	if (m_display) {
		if (m_panel)
			XDestroyWindow(m_display, m_panel);
		XCloseDisplay(m_display);
	}
	m_display = nullptr;
	m_panel = 0;
	std::lock_guard<std::mutex> hold(m_lock);
	m_icons.clear();
}

std::vector<unsigned long> TrayHost::icons() const
{
	std::lock_guard<std::mutex> hold(m_lock);
	return m_icons;
}

void TrayHost::Serve()
{
	pollfd waits[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
	for (;;) {
		// Drains what Xlib has already queued before polling, since poll sees only bytes still
		// waiting on the socket.
		while (XPending(m_display)) {
			XEvent event;
			XNextEvent(m_display, &event);
			if (event.type == ClientMessage && event.xclient.message_type == m_opcode &&
			    event.xclient.data.l[1] == kRequestDock)
				Dock(static_cast<unsigned long>(event.xclient.data.l[2]));
		}
		// A poll error or a byte on the wake pipe ends the thread.
		if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
			return;
	}
}

void TrayHost::Dock(unsigned long icon)
{
	XReparentWindow(m_display, icon, m_panel, 0, 0);
	XResizeWindow(m_display, icon, kIconSize, kIconSize);
	XMapRaised(m_display, icon);
	XEvent embedded{};
	embedded.xclient.type = ClientMessage;
	embedded.xclient.window = icon;
	embedded.xclient.message_type = m_xembed;
	embedded.xclient.format = 32;
	embedded.xclient.data.l[0] = CurrentTime;
	embedded.xclient.data.l[1] = kEmbeddedNotify;
	embedded.xclient.data.l[3] = long(m_panel);
	XSendEvent(m_display, icon, False, NoEventMask, &embedded);
	XSync(m_display, False);
	std::lock_guard<std::mutex> hold(m_lock);
	m_icons.push_back(icon);
}
