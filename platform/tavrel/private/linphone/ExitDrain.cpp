/*
 * Turns the core's loop every 10 ms until Done holds or the limit passes. Done is false while any
 * call exists, or while the account has registration switched off but is still registered or
 * registering.
 */
#include "ExitDrain.h"

#include <linphone/core.h>

#include <thread>

bool ExitDrain::Done(LinphoneCore *core, LinphoneAccount *account)
{
	if (linphone_core_get_calls_nb(core) > 0)
		return false;
	// Without an account, only the calls are waited for.
	if (!account)
		return true;
	const LinphoneRegistrationState state = linphone_account_get_state(account);
	// Still registered with registration switched off: the un-REGISTER has not been answered yet.
	const bool leaving = !linphone_account_params_get_register_enabled(linphone_account_get_params(account)) &&
	                     (state == LinphoneRegistrationOk || state == LinphoneRegistrationProgress);
	return !leaving;
}

bool ExitDrain::Run(LinphoneCore *core, LinphoneAccount *account, std::chrono::milliseconds limit)
{
	if (!core)
		return true;
	const auto end = std::chrono::steady_clock::now() + limit;
	while (!Done(core, account)) {
		// Checked before each turn, so a zero limit with work left gives false without a single
		// iterate.
		if (std::chrono::steady_clock::now() >= end)
			return false;
		linphone_core_iterate(core);
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}
