/*
 * Resets the account while keeping its update text, and builds the account key.
 */
#include "core/UserInfo.h"

#include <utility>

void UserInfo::Reset()
{
	// Moved out first, since assigning a fresh UserInfo would clear it.
	std::string version = std::move(updateVersionText);
	*this = UserInfo();
	updateVersionText = std::move(version);
	// The reset value 0 differs from the member's default of 1.
	Transport = 0;
}

std::string UserInfo::AccountKey() const
{
	return "sip:" + UserName + "@" + ProxyServer + ":" + std::to_string(ProxyPort);
}

bool UserInfo::IsComplete() const
{
	return !UserName.empty() && !Password.empty() && !ProxyServer.empty() && ProxyPort >= 1;
}
