// Hands a paint that the kit does with Qt to code that draws through a device context.
#pragma once

#include "win/WinTypes.h"

#include <QPainter>

#include <functional>

class CDC;

namespace uikit {

// Runs draw with a device context over painter, in the painter's coordinates and within its clip, for window
// (the window being painted). The painter's state is as it was when draw returns.
void WithPainterDC(QPainter &painter, HWND window, const std::function<void(CDC *)> &draw);

} // namespace uikit
