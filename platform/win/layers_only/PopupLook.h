// The look of the window layer's own pop-ups (the system message box), which no skinned window draws: the kit
// sets it from the loaded skin so that they come up in the skin's colours and font. Unset: Qt's own look.
#pragma once

#include <QFont>
#include <QPalette>

#include <optional>

namespace orvane::win {

struct PopupLook {
	QPalette palette;
	QFont font;
};

void SetPopupLook(std::optional<PopupLook> look);
const std::optional<PopupLook> &CurrentPopupLook();

} // namespace orvane::win
