// Showing a pop-up menu from a platform layer with its own look (the kit's skinned menus): TrackPopupMenu with
// a styler that gets every Qt menu built for the pop-up (the menu and each of its sub-menus) before it shows.
#pragma once

#include "win/WinTypes.h"

#include <functional>

class QMenu;

namespace orvane::win {

using PopupMenuStyler = std::function<void(QMenu &menu, HMENU source)>;

// As ::TrackPopupMenu (win/Menu.h), with the styler applied.
UINT TrackPopupMenuStyled(HMENU menu, UINT flags, int x, int y, HWND owner, const PopupMenuStyler &styler);

} // namespace orvane::win
