// Kept apart from the test: Xlib's macros clash with GoogleTest's names.
#include "ModalWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Scans the _NET_WM_STATE atom list (up to 32 atoms) of each viewable direct child of the root.
// Every atom equal to _NET_WM_STATE_MODAL adds one, and windows without the property add nothing.
int CountModalWindows(const std::string &display)
{
	Display *x = XOpenDisplay(display.c_str());
	if (!x)
		return -1;
	const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
	const Atom modal = XInternAtom(x, "_NET_WM_STATE_MODAL", False);
	Window root = 0, parent = 0, *children = nullptr;
	unsigned int count = 0;
	int found = 0;
	if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
		for (unsigned int i = 0; i < count; ++i) {
			XWindowAttributes attributes;
			if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable)
				continue;
			Atom type = 0;
			int format = 0;
			unsigned long items = 0, after = 0;
			unsigned char *data = nullptr;
			if (XGetWindowProperty(x, children[i], state, 0, 32, False, XA_ATOM, &type, &format, &items, &after,
			                       &data) == Success &&
			    data) {
				const Atom *atoms = reinterpret_cast<const Atom *>(data);
				for (unsigned long a = 0; a < items; ++a)
					found += atoms[a] == modal;
				XFree(data);
			}
		}
		XFree(children);
	}
	XCloseDisplay(x);
	return found;
}
