// Completes what the user typed as a SIP number (or what an address book gave) into a SIP URI against the
// signed-in account's server and port: the contact editor and the address-book import share the rule.
#pragma once

#include "win/CString.h"

#include <string>

struct SipAccountAddress {
	std::string server; // empty while no account is signed in
	int port = 0;
};

// 1. No at-sign: the account's server after an at-sign, and ":port" when the port is not 5060;
// 2. then, no colon anywhere and the port not 5060: ":port";
// 3. then, no "sip:" anywhere: "sip:" in front.
// Without a signed-in account there is no server or port to add: a text without an at-sign is refused (false,
// uri untouched), one with an at-sign only gets its "sip:".
bool CompleteSipUri(const CString &text, const SipAccountAddress &account, CString &uri);

// The signed-in account's server and port, or an empty server when no account is signed in (signedIn false).
SipAccountAddress CurrentSipAccount(bool signedIn);
