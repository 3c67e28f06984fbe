// The moment a top-level window appears on an X server: a MapNotify of a child of the root window, seen by a
// client that listens to the root (Xvfb runs no window manager, so the program's windows are the root's children).
// Kept apart from the benchmark: Xlib's macros clash with ordinary names.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class MapWatch {
public:
	MapWatch() = default;
	~MapWatch();
	MapWatch(const MapWatch &) = delete;
	MapWatch &operator=(const MapWatch &) = delete;

	// Connects and starts listening; false when the server cannot be reached.
	bool Open(const std::string &display);
	// Forgets the windows mapped so far.
	void Drain();
	// When the next top-level (not override-redirect) window of width x height was mapped; nullopt on timeout.
	// Windows of other sizes mapped meanwhile (one shown and hidden at start) are passed over.
	std::optional<std::chrono::steady_clock::time_point> NextMap(int width, int height,
	                                                             std::chrono::milliseconds timeout);
	// Top-level windows mapped (override-redirect ones too) among the events that arrived since the last call.
	int CountMaps();

private:
	void *m_display = nullptr;
};
