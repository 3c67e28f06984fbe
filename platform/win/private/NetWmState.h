// A top-level window's "above the others" state on X11, set through the window manager's state
// (_NET_WM_STATE_ABOVE) rather than through Qt's window flags: Qt re-creates a native window whose
// stays-on-top flag changed the next time it is shown, a new X window every time a hidden window comes back.
#pragma once

#include <QtGui/qwindowdefs.h>

namespace orvane::win {

// False where the windows are not on an X server (the offscreen platform): the caller keeps to Qt's flags.
bool SetNetWmAbove(WId window, bool above);

} // namespace orvane::win
