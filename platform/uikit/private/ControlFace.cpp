/*
 * Chooses the state a skinned control is drawn in and paints it. The background is the program's
 * images when it set them, else the layout's state image on its 9-grid, and the text goes on top.
 */
#include "uikit/private/ControlFace.h"

#include "uikit/private/StatePainter.h"

namespace uikit {

ImageState WidgetState(const QWidget &widget, bool pressed)
{
	// Disabled wins over pressed, and pressed over hover, so a disabled widget under the mouse
	// still draws disabled.
	if (!widget.isEnabled())
		return StateDisabled;
	if (pressed)
		return StatePressed;
	if (widget.underMouse())
		return StateHighlight;
	return StateNormal;
}

void PaintControl(QPainter &painter, const ControlLook &look, const QRect &rect, ImageState state, bool checked,
                  const QString &text, bool drawText)
{
	const SkinControl &skin = look.skin;
	if (look.backgrounds) {
		const QImage &own = (*look.backgrounds)[state];
		// A state the program gave no image takes its normal one. When that is null too, nothing
		// is drawn, and the layout's image is not used.
		const QImage &image = own.isNull() ? (*look.backgrounds)[StateNormal] : own;
		if (!image.isNull() && !rect.isEmpty()) {
			painter.save();
			painter.setRenderHint(QPainter::SmoothPixmapTransform);
			painter.drawImage(rect, image);
			painter.restore();
		}
	} else {
		DrawSkinImage(painter, ControlStateImage(skin, state, checked), rect, skin.nineGrid, skin.resizingPoint);
	}
	if (!drawText || text.isEmpty())
		return;
	QColor color = ControlTextColor(skin, state, checked);
	// A checked state whose layout takes the normal colour takes the normal colour the program set, too.
	const bool checkedAsNormal = skin.checkedSameColorAsNormal[state] || skin.checkedColorId[state].isEmpty();
	// The program's checked colours win for a checked control. Otherwise the program's normal
	// colours apply when the control is unchecked, or when the layout gives the checked state the
	// normal colour; failing both, the layout's colour stays.
	if (checked && look.checkedTextColors)
		color = (*look.checkedTextColors)[state];
	else if (look.textColors && (!checked || checkedAsNormal))
		color = (*look.textColors)[state];
	// Only statics wrap, and only when noWrap is not set.
	const bool wrap = skin.type == ControlType::Static && !skin.noWrap;
	DrawControlText(painter, rect, text, ControlFont(skin, state, checked), color, skin.textAlignment, skin.type, wrap);
}

} // namespace uikit
