// The window region of a masked window: every pixel of its background but those of the mask colour.
#pragma once

#include "win/WinTypes.h"

#include <QImage>
#include <QRegion>

namespace uikit {

// Runs of non-mask pixels, row by row; an empty region for a null image. Alpha is not looked at.
QRegion MaskRegion(const QImage &background, COLORREF mask);

} // namespace uikit
