// Keeps what the program is told about its registration true to what the registrar holds.
//
// The stack watches the machine's network and, where it finds no route off the machine (no default route,
// loopback only), takes the network for down and stops refreshing: the registration ran out after its expiry
// while the program still showed "registered". The program reaches its server on any network the server is on,
// so that watch is turned off and the network counts as always there. And should a registration
// still run out without a refresh answered in time, it is reported as lost at the moment it lapses.
#pragma once

#include <chrono>
#include <optional>

struct _LpConfig;
struct _LinphoneCore;

class RegistrationWatch {
public:
	using Clock = std::chrono::steady_clock;

	// On the configuration the core is made from.
	static void KeepNetworkReachable(_LpConfig *config);
	// Once the core has started: with the watch off, the stack waits to be told.
	static void NetworkIsThere(_LinphoneCore *core);

	// A registration (or its refresh) was accepted for this many seconds.
	void Accepted(int expiresSeconds, Clock::time_point now = Clock::now());
	// Nothing is registered any more (signed out, failed, reported lost).
	void Ended() { m_watching = false; }
	// True once, at the first check after the registration ran out with no refresh accepted.
	bool Lapsed(Clock::time_point now = Clock::now());
	// When Lapsed next needs a look, if a registration is watched.
	std::optional<Clock::time_point> NextCheck() const
	{
		return m_watching ? std::optional<Clock::time_point>(m_lapse) : std::nullopt;
	}

private:
	bool m_watching = false;
	Clock::time_point m_lapse;
};
