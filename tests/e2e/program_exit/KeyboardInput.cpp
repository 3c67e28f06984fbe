/*
 * Types text into a process's window on an X display through XTest's fake key events. The window
 * is found by reading _NET_WM_PID from each direct child of the root and keeping the largest
 * viewable match; focus moves there before the keys are sent.
 */
#include "KeyboardInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Returns 0 when the property is missing or is not one 32-bit item; Xlib hands back format-32 data
// as longs, hence the unsigned long read.
unsigned long processOf(Display *x, Window window, Atom pidAtom)
{
	Atom type = 0;
	int format = 0;
	unsigned long items = 0, after = 0;
	unsigned char *data = nullptr;
	unsigned long pid = 0;
	if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
	        Success &&
	    data) {
		if (items == 1 && format == 32)
			pid = *reinterpret_cast<const unsigned long *>(data);
		XFree(data);
	}
	return pid;
}

// Ties keep the first window found; 0 when none matches, which the caller reports as failure. The
// area is computed as a long so that width times height cannot overflow an int.
Window largestWindowOf(Display *x, pid_t pid)
{
	const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
	Window root = 0, parent = 0, *children = nullptr, found = 0;
	unsigned int count = 0;
	long largest = 0;
	if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
		for (unsigned int i = 0; i < count; ++i) {
			XWindowAttributes attributes;
			if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable ||
			    processOf(x, children[i], pidAtom) != static_cast<unsigned long>(pid))
				continue;
			const long area = long(attributes.width) * attributes.height;
			if (area > largest) {
				largest = area;
				found = children[i];
			}
		}
		XFree(children);
	}
	return found;
}

// A key symbol with no keycode on this server sends code 0.
void press(Display *x, KeySym symbol)
{
	const KeyCode code = XKeysymToKeycode(x, symbol);
	XTestFakeKeyEvent(x, code, True, CurrentTime);
	XTestFakeKeyEvent(x, code, False, CurrentTime);
}

} // namespace

bool TypeIntoWindowOf(const std::string &display, pid_t pid, const std::string &text)
{
	Display *x = XOpenDisplay(display.c_str());
	if (!x)
		return false;
	int event = 0, error = 0, major = 0, minor = 0;
	const Window window = XTestQueryExtension(x, &event, &error, &major, &minor) ? largestWindowOf(x, pid) : 0;
	if (window) {
		XSetInputFocus(x, window, RevertToParent, CurrentTime);
		// One more BackSpace than the text has characters, so four for "bob".
		for (size_t i = 0; i <= text.size(); ++i)
			press(x, XK_BackSpace);
		for (const char ch : text)
			press(x, XStringToKeysym(std::string(1, ch).c_str()));
		press(x, XK_Return);
		// Flushes the queued fake events to the server before the display is closed.
		XSync(x, False);
	}
	XCloseDisplay(x);
	return window != 0;
}
