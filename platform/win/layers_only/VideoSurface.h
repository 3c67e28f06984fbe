// Windows a video library draws into, for the SDK layer (never for system code).
//
// The library does not draw into the window itself (the windows are painted by the toolkit, which would paint
// over it): the layer hands the window decoded pictures, and the window shows the newest one over its whole area.
#pragma once

#include "win/WinTypes.h"

#include <string>

namespace orvane::win {

// Shows the picture in file (JPEG or PNG), scaled over the whole of hWnd; an empty file name takes the shown
// picture away. Safe from any thread: done later on the user-interface thread, where a window that is gone or
// a file that cannot be read changes nothing.
void ShowVideoPicture(HWND hWnd, const std::string &file);

} // namespace orvane::win
