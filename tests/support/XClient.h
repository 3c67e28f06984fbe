// A test's own connection to the X server the program shows on: input through the XTest extension (as a user's
// mouse and keys reach the program), what the server shows (the root window's pixels, the framebuffer a user
// sees) and the windows it maps. Use it from one thread; it never touches Qt's own connection.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

class XClient {
public:
	using WindowId = unsigned long;

	// A change the server reported for a window: made, shown, hidden or gone.
	struct WindowEvent {
		enum class Kind { Created, Mapped, Unmapped, Destroyed } kind;
		WindowId window = 0;
		QRect rect; // what the event tells (creations carry the window's place and size)
	};

	XClient() = default;
	~XClient();
	XClient(const XClient &) = delete;
	XClient &operator=(const XClient &) = delete;

	// Connects to the display (DISPLAY when empty); from then on every window made or mapped at the top of the
	// screen is recorded. False when there is no server or no XTest extension.
	bool open(const std::string &display = std::string());
	void close();

	void click(QPoint at, int button = 1);
	void moveTo(QPoint at);
	// A key by its X name ("Escape", "Return").
	void pressKey(const char *keyName);
	// Gives the window the keyboard, as a click on it does on a desktop (with no window manager nothing else would).
	void focus(WindowId window);

	// The server's picture of that part of the screen: the root window's pixels, as a user sees them. Not what
	// `xwd -root` writes: with windows that carry a colormap of their own (Qt's do), xwd reads each window apart and
	// leaves out one that lies wholly inside another (a menu over the main window), drawing black there, or what
	// lies under it under a compositor, while the screen shows the menu.
	QImage screen(const QRect &area);
	QRect screenRect();
	// Where the window is on the screen and whether it is viewable (mapped, with every ancestor mapped).
	QRect rectOf(WindowId window);
	bool isViewable(WindowId window);
	bool exists(WindowId window);
	// The viewable windows at the top of the screen (the root's children) that process pid made (_NET_WM_PID): under a
	// window manager only those it leaves out of its frames, such as pop-ups.
	std::vector<WindowId> viewableWindowsOf(long pid);

	// Waits (up to timeoutMs) for the server's events until condition holds; asks it at least at every event and
	// every 20 ms.
	bool waitFor(const std::function<bool()> &condition, int timeoutMs);
	// The events recorded so far, and forgetting them.
	const std::vector<WindowEvent> &events();
	void clearEvents();

	// The root window's property as a list of 32-bit items (atoms, windows); empty when it is not set.
	std::vector<unsigned long> rootProperty(const char *name);
	// Some client owns the named selection (a compositor owns _NET_WM_CM_S0).
	bool selectionOwned(const char *name);
	// The window's _NET_WM_STATE holds the named state.
	bool hasNetWmState(WindowId window, const char *state);

private:
	void pump();

	_XDisplay *m_display = nullptr;
	std::vector<WindowEvent> m_events;
};
