// Hands a paint that the kit does with Qt to code that draws through a device context.
#pragma once

#include <QPainter>

#include <functional>

class CDC;

namespace uikit {

// Runs draw with a device context over painter. Until the window layer offers device contexts over a painter,
// draw gets null and the kit's own drawing (which uses the painter) is what shows.
void WithPainterDC(QPainter &painter, const std::function<void(CDC *)> &draw);

} // namespace uikit
