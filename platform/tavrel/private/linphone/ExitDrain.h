// The last turns of the core before it stops: the un-REGISTER and the BYEs asked for just before are only sent
// from the core's loop, and a core stopped at once may never send them (the contact then stays at the
// registrar until it expires). Runs the loop until the account has left the registrar and every call has
// ended, or the time is up.
#pragma once

#include <chrono>

struct _LinphoneCore;
struct _LinphoneAccount;

class ExitDrain {
public:
	static constexpr std::chrono::milliseconds kLimit{2000};

	// True when everything was done in time. On the SDK thread.
	static bool Run(_LinphoneCore *core, _LinphoneAccount *account, std::chrono::milliseconds limit = kLimit);
	// Nothing left to wait for: no call alive and the account not (or no longer) registered.
	static bool Done(_LinphoneCore *core, _LinphoneAccount *account);
};
