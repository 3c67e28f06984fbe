// What every skinned control's widget shares: the control's layout entry, and painting its state image and
// text (with colours the program may have set in place of the layout's).
#pragma once

#include "uikit/private/SkinModel.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <array>
#include <optional>

namespace uikit {

struct ControlLook {
	SkinControl skin;
	std::optional<std::array<QColor, StateCount>> textColors;
	std::optional<std::array<QColor, StateCount>> checkedTextColors;
	// Background images the program set in place of the layout's (a state without one takes the normal one),
	// stretched to the control.
	std::optional<std::array<QImage, StateCount>> backgrounds;
};

// The state a widget is drawn in.
ImageState WidgetState(const QWidget &widget, bool pressed);

// Background image (9-grid as the layout says) and text of the control in a state.
void PaintControl(QPainter &painter, const ControlLook &look, const QRect &rect, ImageState state, bool checked,
                  const QString &text, bool drawText = true);

} // namespace uikit
