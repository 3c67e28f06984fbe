// Windows a video library draws into, for the SDK layer (never for system code).
//
// Under a display server the library draws into the window's own native window. Where there is none (the
// offscreen platform) the layer hands the window decoded pictures instead, and the window shows the newest one
// over its whole area.
#pragma once

#include "win/WinTypes.h"

#include <cstdint>
#include <string>

namespace orvane::win {

// The X11 window of hWnd under the xcb platform (made native for it); 0 on any other platform and for a null or
// unknown window. On the user-interface thread.
std::uintptr_t NativeVideoWindowId(HWND hWnd);

// Shows the picture in file (JPEG or PNG), scaled over the whole of hWnd; an empty file name takes the shown
// picture away. Safe from any thread: done later on the user-interface thread, where a window that is gone or
// a file that cannot be read changes nothing.
void ShowVideoPicture(HWND hWnd, const std::string &file);

} // namespace orvane::win
