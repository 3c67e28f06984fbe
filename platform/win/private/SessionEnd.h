// The end of the user's session as a Linux desktop tells it: SIGTERM (log-out, shut-down, a service manager) or
// SIGINT (the terminal). While installed, either one reaches the user-interface thread, which sends every
// top-level window WM_QUERYENDSESSION and then WM_ENDSESSION (TRUE), as the session end does on Windows; then,
// whatever they answered, the modal runs end and the message loop quits.
#pragma once

namespace orvane::win {

// Held by the application's message loop; the signals' former handling comes back when it goes.
class SessionEndSignals {
public:
	SessionEndSignals();
	~SessionEndSignals();
	SessionEndSignals(const SessionEndSignals &) = delete;
	SessionEndSignals &operator=(const SessionEndSignals &) = delete;
};

} // namespace orvane::win
