// A Kamailio registrar and stateful proxy on 127.0.0.1:5099 UDP for end-to-end tests, run from a private folder
// (no system service). It authenticates REGISTER and every request from a user with digest (realm 127.0.0.1),
// routes INVITE, REFER, SUBSCRIBE/NOTIFY and MESSAGE between registered users and answers no SUBSCRIBE itself:
// each user agent is its own presence agent. PUBLISH gets 501. An unsolicited message-summary NOTIFY (the
// voicemail server's) passes without a challenge.
//
// Tests that start it take the ctest RESOURCE_LOCK sip_rig: the port is fixed.
#pragma once

#include "rig/RunFolder.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class KamailioRig {
public:
	struct Account {
		const char *user;
		const char *password;
	};
	struct Contact {
		std::string aor;     // user part, e.g. "alice"
		std::string address; // the registered contact URI
	};

	static constexpr int kPort = 5099;
	static constexpr const char *kDomain = "127.0.0.1";
	// The same server on a second loopback address (for clients that must not take the server for 127.0.0.1).
	static constexpr const char *kSecondAddress = "127.0.0.5";
	// Held (flock) while a rig runs, by any program on this machine.
	static constexpr const char *kLockFile = "/tmp/orvane-sip-rig.lock";
	// alice, bob, carol, dave (password <user>pw), the README's demo account demo/demo and its demo extension
	// 600 (password 600pw, where the demo service's peer registers).
	static const std::vector<Account> &accounts();
	static std::string password(const std::string &user);
	// sip:127.0.0.1:5099 — the registrar and outbound proxy.
	static std::string proxyUri();

	KamailioRig();
	~KamailioRig(); // stops it
	KamailioRig(const KamailioRig &) = delete;
	KamailioRig &operator=(const KamailioRig &) = delete;

	// Starts kamailio and returns once it answers SIP. Waits up to portWait for another run to free the port.
	bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10),
	           std::chrono::milliseconds portWait = std::chrono::seconds(60));
	// SIGTERM, then SIGKILL for anything left after the timeout; returns once no process of this run is left.
	void stop(std::chrono::milliseconds timeout = std::chrono::seconds(5));
	bool running() const { return m_pid > 0; }
	pid_t pid() const { return m_pid; }
	const std::string &error() const { return m_error; }
	const std::string &runDir() const { return m_folder->path(); }
	std::string log() const; // kamailio's stderr so far

	// The location table, read over the private control socket; ok is false when it could not be read.
	std::vector<Contact> locations(bool *ok = nullptr) const;
	int contactCount(const std::string &user) const;
	// Live processes (main and children) started from this run's configuration.
	std::vector<pid_t> processes() const;
	// Bounded: true once the predicate holds, polling the location table.
	bool waitForContacts(const std::string &user, int count, std::chrono::milliseconds timeout) const;
	// REGISTERs of user the registrar has saved so far (first registrations and refreshes), from its log.
	int savedRegistrations(const std::string &user) const;
	// Bounded: true once at least count are saved.
	bool waitForSavedRegistrations(const std::string &user, int count, std::chrono::milliseconds timeout) const;

private:
	void writeConfig() const;
	bool answersOptions(std::chrono::milliseconds timeout) const;
	void releaseLock();

	std::unique_ptr<RunFolder> m_folder;
	pid_t m_pid = -1;
	int m_lock = -1;
	std::string m_error;
};
