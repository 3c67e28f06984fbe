/*
 * Completes a typed number into a SIP URI against the account's server and port, and reads that
 * account from the signed-in user.
 */
#include "contacts/SipUriCompletion.h"

#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"

namespace {

constexpr int kDefaultSipPort = 5060;

CString PortSuffix(int port)
{
	CString suffix;
	suffix.Format(L":%d", port);
	return suffix;
}

} // namespace

bool CompleteSipUri(const CString &text, const SipAccountAddress &account, CString &uri)
{
	const bool signedIn = !account.server.empty();
	CString result = text;
	if (result.Find(L'@') < 0) {
		if (!signedIn)
			return false;
		result += L"@";
		result += AnsiToWide(account.server);
		if (account.port != kDefaultSipPort)
			result += PortSuffix(account.port);
	}
	// Example: "201" with server "host" and port 5070 becomes "201@host:5070" in step one, so this
	// step finds a colon and adds nothing; step three then gives "sip:201@host:5070".
	if (signedIn && result.Find(L':') < 0 && account.port != kDefaultSipPort)
		result += PortSuffix(account.port);
	if (result.Find(L"sip:") < 0)
		result = CString(L"sip:") + result;
	uri = result;
	return true;
}

SipAccountAddress CurrentSipAccount(bool signedIn)
{
	if (!signedIn)
		return {};
	const UserInfo &user = theUser();
	return {user.ProxyServer, user.ProxyPort};
}
