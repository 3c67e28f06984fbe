// Stored accounts: loading the automatic-login account at start, and saving the account the login window
// produced.
#include "core/app/BrindleApp.h"

#include "core/Crypto.h"

#include "core/DatabaseSchema.h"
#include "core/DecimalText.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"

#include <algorithm>
#include <cstring>

namespace {

using U = UserInfo;

struct TextColumn {
	const char *name;
	std::string U::*field;
};
const TextColumn textColumns[] = {
    {"SIPUri", &U::SIPUri},
    {"UserName", &U::UserName},
    {"AuthName", &U::AuthName},
    {"Password", &U::Password},
    {"ProxyServer", &U::ProxyServer},
    {"UserDomain", &U::UserDomain},
    {"StunServer", &U::StunServer},
    {"XMPPUserName", &U::XMPPUserName},
    {"XMPPPassword", &U::XMPPPassword},
    {"XMPPServer", &U::XMPPServer},
    {"XMPPResource", &U::XMPPResource},
    {"displayName", &U::displayName},
    {"OutboundServer", &U::OutboundServer},
};

// Ports and the registration interval keep their value when the stored text is empty.
struct NumberColumn {
	const char *name;
	std::int32_t U::*field;
};
const NumberColumn numberColumns[] = {
    {"ProxyPort", &U::ProxyPort},
    {"StunServerPort", &U::StunServerPort},
    {"RegVal", &U::RegVal},
    {"XMPPServerPort", &U::XMPPServerPort},
};

void loadUserColumn(UserInfo &user, const char *name, const char *value)
{
	if (!name || !value)
		return;
	TavUtility utility;
	auto is = [&](const char *column) { return utility.CompareNoCase(name, column) == 0; };
	for (const TextColumn &column : textColumns)
		if (is(column.name)) {
			user.*column.field = value;
			return;
		}
	for (const NumberColumn &column : numberColumns)
		if (is(column.name)) {
			if (*value)
				user.*column.field = DecimalValue(value);
			return;
		}
	const std::int32_t number = DecimalValue(value);
	if (is("XMPPTLS")) {
		if (*value)
			user.XMPPTLS = number != 0 ? 1 : 0;
	} else if (is("Tls")) {
		user.Tls = number == 1;
	} else if (is("Srtp")) {
		user.Srtp = number == 1;
	} else if (is("ipv6")) {
		user.ipv6 = number == 1 ? 1 : 0;
	} else if (is("Transport")) {
		user.Transport = number >= 0 && number <= 3 ? number : 0;
	} else if (is("OutboundPort")) {
		user.OutboundPort = number;
	}
}

std::string userInsert(const UserInfo &user, const std::string &key)
{
	// Every value goes in as a quoted text; the integer columns store the numbers as integers.
	auto n = [](std::int32_t value) { return std::to_string(value); };
	// The password stays on disk only when the user asked to be remembered.
	const std::string storedPassword = user.XMPPUserName == "true" ? user.Password : std::string();
	return SqlFormat("insert into User values (%Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, '1', '1', %Q, %Q, %Q, %Q, "
	                 "%Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q)",
	                 key.c_str(), user.UserName.c_str(), user.AuthName.c_str(), storedPassword.c_str(),
	                 user.ProxyServer.c_str(), n(user.ProxyPort).c_str(), user.UserDomain.c_str(),
	                 user.StunServer.c_str(), n(user.StunServerPort).c_str(), n(user.RegVal).c_str(),
	                 user.XMPPUserName.c_str(), user.XMPPPassword.c_str(), user.XMPPServer.c_str(),
	                 n(user.XMPPServerPort).c_str(), user.XMPPTLS ? "1" : "0", user.XMPPResource.c_str(),
	                 user.Tls ? "1" : "0", user.Srtp ? "1" : "0", user.displayName.c_str(), n(user.Transport).c_str(),
	                 user.OutboundServer.c_str(), n(user.OutboundPort).c_str(), n(user.ipv6).c_str());
}

// The stored row for the key replaces the old one in one transaction, so a failed insert keeps the old row.
bool storeUserRow(TavSQL &db, const UserInfo &user, const std::string &key)
{
	if (!db.Exec("begin"))
		return false;
	std::string error;
	TavUtility utility;
	if (!db.Exec(DatabaseSchema::CreateStatement(DatabaseSchema::User), nullptr, nullptr, error) &&
	    utility.CompareNoCase(error, "table User already exists") == 0)
		db.Exec(SqlFormat("delete from User where SIPUri = %Q", key.c_str()));
	if (!db.Exec(userInsert(user, key)) || !db.Exec("commit")) {
		db.Exec("rollback");
		return false;
	}
	return true;
}

} // namespace

void CBrindleApp::LoadAutoLoginAccount()
{
	const std::string &uri = theOptions().AutoLoginSIPUri;
	if (uri.empty())
		return;
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	if (theDatabase().Query(SqlFormat("select * from User where SIPUri = %Q", uri.c_str()), table, rows, columns,
	                        error) &&
	    rows > 0) {
		UserInfo &user = theUser();
		for (int c = 0; c < columns; ++c)
			loadUserColumn(user, table[c], table[columns + c]);
		// A password this key cannot read would fail at the server; without it the login window asks for it.
		std::string plain;
		if (!user.Password.empty() && !Crypto::Decrypt(user.Password, plain))
			user.Password.clear();
		std::fill(plain.begin(), plain.end(), '\0');
	}
	TavSQL::FreeTable(table);
}

bool CBrindleApp::PrepareInstallationKey()
{
	DesKey key{};
	bool created = false;
	if (!Crypto::InstallationKey(key, &created))
		return false;
	// Stored passwords were enciphered under a key that is gone: they are cleared, so none is taken for valid
	// (each is asked for once), while the accounts stay.
	if (created)
		theDatabase().Exec("update User set Password = '' where Password <> ''");
	key.fill(0);
	return true;
}

bool CBrindleApp::SaveAccount()
{
	UserInfo &user = theUser();
	if (!user.IsComplete())
		return false;
	TavSQL &db = theDatabase();
	const std::string key = user.AccountKey();
	if (!storeUserRow(db, user, key))
		return false;

	const OptionsInfo &options = theOptions();
	db.Exec(SqlFormat("update Options set AutoLoginSIPUri = %Q, NetworkInterface = %Q, LastLoginUri = %Q where ID = 1",
	                  user.autoLogin == 1 ? user.SIPUri.c_str() : "", options.NetworkInterface.c_str(),
	                  options.LastLoginUri.c_str()));

	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	if (db.Query("select * from Groups", table, rows, columns, error) && rows == 0) {
		const CString name = m_defaultGroupName ? m_defaultGroupName() : CString();
		TavUtility utility;
		db.Exec(SqlFormat("insert into Groups (GroupName, GroupKey) values (%Q, 10)",
		                  utility.Base64Encode(WideToAnsi(name), true).c_str()));
	}
	TavSQL::FreeTable(table);
	return true;
}
