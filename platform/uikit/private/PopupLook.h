// The skin's look for the pop-ups no skinned window draws (system message boxes, tool tips): the colours and font
// of the skin's own message window, taken from its background, its text and its OK button.
#pragma once

namespace uikit {

struct Skin;

// Applies the skin's pop-up look, or Qt's own again for a null skin (or one without a message window).
void ApplyPopupLook(const Skin *skin);

} // namespace uikit
