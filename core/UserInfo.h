// The account in use: the fields of a User row (the password in its stored, enciphered form) and a few
// choices of the login window. Texts are narrow, in the ANSI code page.
#pragma once

#include <cstdint>
#include <string>

struct UserInfo {
	UserInfo() = default;

	std::string SIPUri; // the account key, see AccountKey
	std::string UserName;
	std::string AuthName;
	std::string Password; // the stored form: uppercase hex of the cipher text, never the plain password
	std::string ProxyServer;
	std::int32_t ProxyPort = 0;
	std::string UserDomain;
	std::string StunServer;
	std::int32_t StunServerPort = 0;
	std::int32_t autoLogin = 0; // the login window's automatic-login choice; 1 means chosen
	std::int32_t RegVal = 90;
	std::string XMPPUserName; // the login window keeps its remember choice here ("true" or "false")
	std::string XMPPPassword;
	std::string XMPPServer;
	std::int32_t XMPPServerPort = 0;
	std::int32_t XMPPTLS = 0;
	std::string XMPPResource;
	bool Tls = false;
	bool Srtp = false;
	std::string displayName;
	std::string updateVersionText; // kept across Reset
	std::int32_t Transport = 1;    // 0 UDP, 1 TLS, 2 TCP, 3 PERS
	std::string OutboundServer;
	std::int32_t OutboundPort = 0;
	std::int32_t ipv6 = 0;

	bool operator==(const UserInfo &) const = default;

	// Every field to its reset value (Transport 0, RegVal 90); updateVersionText stays.
	void Reset();

	// "sip:" UserName "@" ProxyServer ":" ProxyPort.
	std::string AccountKey() const;
	// UserName, Password and ProxyServer not empty and ProxyPort at least 1.
	bool IsComplete() const;
};
