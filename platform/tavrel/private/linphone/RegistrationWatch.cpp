/*
 * Turns off the stack's own network monitoring and records when an accepted registration expires,
 * so that Lapsed reports the lapse once.
 */
#include "RegistrationWatch.h"

#include <linphone/core.h>

void RegistrationWatch::KeepNetworkReachable(LinphoneConfig *config)
{
	if (config)
		linphone_config_set_int(config, "sip", "auto_net_state_mon", 0);
}

void RegistrationWatch::NetworkIsThere(LinphoneCore *core)
{
	if (core)
		linphone_core_set_network_reachable(core, TRUE);
}

void RegistrationWatch::Accepted(int expiresSeconds, Clock::time_point now)
{
	// An expiry of zero or less watches nothing.
	m_watching = expiresSeconds > 0;
	m_lapse = now + std::chrono::seconds(expiresSeconds);
}

bool RegistrationWatch::Lapsed(Clock::time_point now)
{
	if (!m_watching || now < m_lapse)
		return false;
	m_watching = false;
	return true;
}
