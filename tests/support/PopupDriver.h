// A user at a real X server, on a thread of its own beside the program's: clicks the control that owns a pop-up
// through the server's input, waits until the pop-up's window is mapped, takes the server's picture of it and
// checks that the pop-up shows there what it draws (not black, not what lies under it, in the skin's colours),
// opens every sub-menu of a menu the same way, then closes the pop-up with the keys a user would press. Each
// picture is saved as <folder>/<set-up>_<case>.png.
#pragma once

#include "support/XClient.h"
#include "win/WinTypes.h"

#include <QApplication>
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class PopupDriver;

enum class PopupLook {
	Menu,   // the kit's skinned menu: the skin's menu background
	List,   // a drop-down list: the skin's pop-up list background
	Window, // any other pop-up: its own picture
};

struct PopupCase {
	const char *name;
	PopupLook look;
	// Does what the user does to open it (clicks, through the driver).
	std::function<void(PopupDriver &driver)> open;
	// Closes it, on the program's thread, when Escape does not (null: Escape).
	std::function<void(QWidget *popup)> close = {};
};

class PopupDriver {
public:
	PopupDriver(std::string setUp, std::string snapshotFolder);
	bool ready() const { return m_ready; }

	// Runs f on the program's thread (which may be inside a menu's or a modal window's loop) and returns its result.
	template <class F> auto OnUi(F f) -> decltype(f())
	{
		if constexpr (std::is_void_v<decltype(f())>) {
			QMetaObject::invokeMethod(
			    qApp, [&] { f(); }, Qt::BlockingQueuedConnection);
		} else {
			decltype(f()) result{};
			QMetaObject::invokeMethod(
			    qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
			return result;
		}
	}
	// Runs f on the program's thread later, without waiting (for what opens a modal run).
	void PostToUi(std::function<void()> f);

	// Waits until the server shows the top-level window where the program has it (a window manager places and
	// maps a window after the program showed it); false after timeoutMs.
	bool WaitUntilPlaced(HWND window, int timeoutMs = 5000);
	// A click at the point of the window (its centre when none is given), with the button (1 left, 3 right).
	void ClickWindow(HWND window, QPoint at = QPoint(-1, -1), int button = 1);
	void Click(QPoint onScreen, int button = 1) { m_x.click(onScreen, button); }
	// The pointer over the point of the window (its centre when none is given), no button pressed.
	void HoverWindow(HWND window, QPoint at = QPoint(-1, -1));
	// A click on the item of the menu that is up (the kit's menu), found by its command.
	void ClickMenuCommand(UINT command);
	// What lies under the pop-up is taken again (the case opened windows of its own before the pop-up).
	void RetakeUnder() { m_under = m_x.screen(m_x.screenRect()); }
	// The top-level window that comes up next (visible in the program and viewable on the server); 0 after
	// timeoutMs.
	WId WaitForNewWindow(int timeoutMs = 4000);
	XClient &x() { return m_x; }

	// Opens the case's pop-up, checks its picture (and those of its sub-menus) and closes it.
	void Run(const PopupCase &c);

private:
	std::vector<WId> ShownWindows();
	void CheckPicture(const std::string &name, PopupLook look, WId popup, const QImage &under);
	QPoint OnScreen(HWND window, QPoint at);
	void OpenSubMenus(const std::string &name, WId menu);
	bool CloseWithEscape(WId popup);

	XClient m_x;
	bool m_ready = false;
	std::string m_setUp;
	std::string m_folder;
	std::vector<WId> m_known;
	QImage m_under;
};
