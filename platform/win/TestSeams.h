// The window layer's test seams, one place each. The product never sets them.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CWnd;

// Runs when a modal run starts (the window is shown and its loop is about to run). The hook may post or send
// messages, send input, or end the run at once with EndDialog. Returns the previous hook; an empty hook removes it.
using ModalRunHook = std::function<void(CWnd &window)>;
ModalRunHook SetModalRunHook(ModalRunHook hook);

// What AfxOleInit reports; the default is success. Returns the previous setting.
bool SetOleInitResultForTesting(bool succeeds);

// SIGTERM and SIGINT end the session, as under WinMain, while the returned holder lives: for a test that runs the
// program's windows in its own process without WinMain. Needs the Qt application.
std::shared_ptr<void> CatchSessionEndForTesting();

// The notification-area icons as the program set them, and a click on one as the tray would report it.
enum class TrayClick { Left, Double, Right, Middle };
struct TrayIconForTesting {
	HWND hWnd;
	UINT id;
	UINT callbackMessage;
	HICON icon;
	CString tip;
	bool inSystemTray; // false where there is no system tray (offscreen)
};
std::vector<TrayIconForTesting> TrayIconsForTesting();
// Whether IsTrayIconShown finds a notification area: true or false as given, or the desktop's own (nullopt).
void SetSystemTrayForTesting(std::optional<bool> present);
// Posts the callback messages of the click; false when there is no such icon (or its window is gone).
bool ClickTrayIconForTesting(HWND hWnd, UINT id, TrayClick click);

// The work area SPI_GETWORKAREA reports (as if a taskbar took the rest of the screen), or the screen's own
// (nullopt).
void SetWorkAreaForTesting(std::optional<RECT> area);

// Pop-up menus in tests: instead of a user, the hook picks from the menu as it is shown (items as the menu shows
// them, sub-menus nested) and returns the command to choose, or 0 to dismiss the menu.
struct PopupMenuItem {
	UINT id = 0;
	CString text;
	bool enabled = true;
	bool checked = false;
	bool separator = false;
	std::vector<PopupMenuItem> subItems;
};
struct PopupMenuShown {
	std::vector<PopupMenuItem> items;
	POINT at; // top-left corner of the menu on the screen
	UINT flags = 0;
};
using PopupMenuHook = std::function<UINT(const PopupMenuShown &menu)>;
PopupMenuHook SetPopupMenuHook(PopupMenuHook hook);
