// A desktop's notification area on the test's X server: the system tray protocol's manager (the
// _NET_SYSTEM_TRAY_S0 selection), which docks the icon windows programs ask it to take into a small window of its
// own at the bottom right of the screen, where a test clicks them as a user clicks a tray icon. It answers on a
// thread of its own from start() until stop() (or the object goes).
#pragma once

#include <QRect>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct _XDisplay;

class TrayHost {
public:
	TrayHost() = default;
	~TrayHost();
	TrayHost(const TrayHost &) = delete;
	TrayHost &operator=(const TrayHost &) = delete;

	// Owns the tray selection on the current DISPLAY; false when there is no server or another tray owns it.
	bool start();
	void stop();
	// The icon windows docked so far, in the order they came.
	std::vector<unsigned long> icons() const;

private:
	void Serve();
	void Dock(unsigned long icon);

	_XDisplay *m_display = nullptr;
	unsigned long m_panel = 0;
	unsigned long m_selection = 0;
	unsigned long m_opcode = 0;
	unsigned long m_xembed = 0;
	int m_wake[2] = {-1, -1};
	std::thread m_thread;
	mutable std::mutex m_lock;
	std::vector<unsigned long> m_icons;
};
