// Drawing from skin images: the 9-grid stretch, parts of combined images, the image, font and text colour of
// a control in each state, and its text placed as the layout says.
//
// Combined images hold their parts side by side, equal widths, in the order normal, highlight, pressed,
// disabled; check boxes and radio buttons have eight parts, the four unchecked states and then the four
// checked ones; a progress bar's combined image holds the filled part for normal and for disabled.
#pragma once

#include "uikit/private/SkinModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace uikit {

// The image stretched to size around the split point: the row and column through the point are repeated,
// the four corners keep their size (they shrink in proportion only when size is smaller than the corners).
// part, when given, is the piece of the stretched image to make (in its coordinates); null when nothing of it
// can be made.
QImage NineGridScaled(const QImage &image, const QSize &size, const QPoint &split, const QRect &part = QRect());

// Draws the image into target: around the split point when nineGrid, else stretched (or copied when the
// sizes agree). A null image draws nothing.
void DrawSkinImage(QPainter &painter, const QImage &image, const QRect &target, bool nineGrid, const QPoint &split);

// Part index of count equal parts side by side; null when the image is null or narrower than count pixels.
QImage CombinedPart(const QImage &image, int index, int count);
int CombinedImageCount(ControlType type);

// The background of a control in a state: its own state image or its part of the combined image. A state
// without an image of its own takes the normal one (checked states: the checked normal one, else the
// unchecked image of the state).
QImage ControlStateImage(const SkinControl &control, ImageState state, bool checked);
QFont ControlFont(const SkinControl &control, ImageState state, bool checked);
QColor ControlTextColor(const SkinControl &control, ImageState state, bool checked);

// Qt alignment flags for the layout's alignment, with the type's own default where it says "Default".
int TextFlags(const TextAlignment &alignment, ControlType type, bool wrap);
// The text box inside rect after the layout's offsets.
QRect TextBox(const QRect &rect, const TextAlignment &alignment);
void DrawControlText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                     const TextAlignment &alignment, ControlType type, bool wrap);

} // namespace uikit
