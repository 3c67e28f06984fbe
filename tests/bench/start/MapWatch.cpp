#include "MapWatch.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace {

Display *display(void *handle) { return static_cast<Display *>(handle); }

} // namespace

MapWatch::~MapWatch()
{
	if (m_display)
		XCloseDisplay(display(m_display));
}

bool MapWatch::Open(const std::string &name)
{
	// A window gone before its size is read is an error of the request, not of the bench.
	XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
	m_display = XOpenDisplay(name.c_str());
	if (!m_display)
		return false;
	Display *x = display(m_display);
	XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
	XSync(x, False);
	return true;
}

void MapWatch::Drain()
{
	Display *x = display(m_display);
	XSync(x, False);
	XEvent event;
	while (XPending(x))
		XNextEvent(x, &event);
}

std::optional<std::chrono::steady_clock::time_point> MapWatch::NextMap(int width, int height,
                                                                       std::chrono::milliseconds timeout)
{
	using Clock = std::chrono::steady_clock;
	Display *x = display(m_display);
	const auto end = Clock::now() + timeout;
	for (;;) {
		while (XPending(x)) {
			XEvent event;
			XNextEvent(x, &event);
			if (event.type != MapNotify || event.xmap.override_redirect)
				continue;
			const auto mapped = Clock::now();
			// The window is there until it is destroyed; one destroyed already is not the one waited for.
			XWindowAttributes attributes{};
			if (XGetWindowAttributes(x, event.xmap.window, &attributes) && attributes.width == width &&
			    attributes.height == height)
				return mapped;
		}
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
		if (left <= 0)
			return std::nullopt;
		pollfd connection{ConnectionNumber(x), POLLIN, 0};
		poll(&connection, 1, int(left));
	}
}

int MapWatch::CountMaps()
{
	Display *x = display(m_display);
	int maps = 0;
	while (XPending(x)) {
		XEvent event;
		XNextEvent(x, &event);
		if (event.type == MapNotify)
			++maps;
	}
	return maps;
}
