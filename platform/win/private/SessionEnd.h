// The end of the user's session as a Linux desktop tells it: SIGTERM (log-out, shut-down, a service manager) or
// SIGINT (the terminal). While installed, either one reaches the user-interface thread, which sends every
// top-level window WM_QUERYENDSESSION and then WM_ENDSESSION (TRUE), as the session end does on Windows; then,
// whatever they answered, the modal runs end and the message loop quits.
#pragma once

namespace orvane::win {

// Held by the application from its first moment: a signal is caught from construction on and reaches the windows
// once the Qt application exists (Deliver), at the first events processed, in a modal run or the message loop.
// The signals' former handling comes back when the first holder goes; a second holder changes nothing.
class SessionEndSignals {
public:
	SessionEndSignals();
	~SessionEndSignals();
	SessionEndSignals(const SessionEndSignals &) = delete;
	SessionEndSignals &operator=(const SessionEndSignals &) = delete;

	// Starts handing caught signals to the user-interface thread; needs the Qt application. Called by the
	// constructor when the application already exists.
	void Deliver();

private:
	bool m_owner = false;
};

// True once the session end reached the windows: modal runs started after it end at once, and the message loop
// does not start.
bool SessionHasEnded();

} // namespace orvane::win
