/*
 * Tests how accounts are saved to and loaded from the database file, driving the application and
 * its database together. Each test opens the database with OpenDatabase, fills theUser() (usually
 * from completeAccount), and calls SaveAccount or LoadAutoLoginAccount. It then checks the result
 * with SQL through rows and value, or compares whole-file snapshots from fileBytes. Closing the
 * database before fileBytes, and calling resetRecords before reopening, separate what is on disk
 * from what is held in memory.
 */
#include "StoreFixture.h"

#include "core/Crypto.h"

#include "core/TavUtility.h"

#include <functional>

namespace {

// Fills every field. RegVal 120 and Transport 2 differ from the constructed 90 and 1, so a column
// that is dropped on save or load shows up as a mismatch. The name sets UserName and AuthName, and
// through them the account key.
UserInfo completeAccount(const std::string &name = "alice")
{
	UserInfo user;
	user.UserName = name;
	user.AuthName = name + "-auth";
	user.Password = "0123456789ABCDEF";
	user.ProxyServer = "sip.example.net";
	user.ProxyPort = 5060;
	user.UserDomain = "example.net";
	user.StunServer = "stun.example.net";
	user.StunServerPort = 3478;
	user.RegVal = 120;
	user.XMPPUserName = "true";
	user.XMPPPassword = "xp";
	user.XMPPServer = "xmpp.example.net";
	user.XMPPServerPort = 5222;
	user.XMPPTLS = 1;
	user.XMPPResource = "desk";
	user.Tls = true;
	user.Srtp = false;
	user.displayName = "Alice A.";
	user.Transport = 2;
	user.OutboundServer = "out.example.net";
	user.OutboundPort = 5070;
	user.ipv6 = 1;
	user.SIPUri = user.AccountKey();
	return user;
}

} // namespace

TEST_F(StoreTest, UserInfoConstructionResetAndKey)
{
	UserInfo user = completeAccount();
	EXPECT_EQ(user.AccountKey(), "sip:alice@sip.example.net:5060");
	EXPECT_TRUE(user.IsComplete());
	user.autoLogin = 1;
	user.updateVersionText = "2.3";
	// Reset keeps updateVersionText ("2.3" survives) but sets Transport to 0, not the constructed
	// 1, and returns autoLogin to its default.
	user.Reset();
	UserInfo expected;
	expected.Transport = 0; // reset differs from construction (1)
	expected.updateVersionText = "2.3";
	EXPECT_TRUE(user == expected);
	EXPECT_EQ(UserInfo().Transport, 1);
	EXPECT_EQ(UserInfo().RegVal, 90);
	EXPECT_EQ(user.RegVal, 90);
}

TEST_F(StoreTest, IncompleteAccountsAreRefusedWithoutTouchingTheFile)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	// The connection is closed so the snapshot holds the bytes on disk. Each refused save is then
	// compared against that whole file.
	theDatabase().Close();
	const std::string before = fileBytes();
	// An empty user name, password or proxy server, or a zero or negative port, each make the
	// account incomplete.
	const std::vector<std::function<void(UserInfo &)>> spoil = {
	    [](UserInfo &u) { u.UserName.clear(); },    [](UserInfo &u) { u.Password.clear(); },
	    [](UserInfo &u) { u.ProxyServer.clear(); }, [](UserInfo &u) { u.ProxyPort = 0; },
	    [](UserInfo &u) { u.ProxyPort = -5060; },
	};
	for (size_t i = 0; i < spoil.size(); ++i) {
		theUser() = completeAccount();
		// autoLogin is on, so a refused save that still wrote the options row would change the
		// file.
		theUser().autoLogin = 1;
		spoil[i](theUser());
		EXPECT_FALSE(theUser().IsComplete()) << i;
		EXPECT_FALSE(theApp().SaveAccount()) << i;
		theDatabase().Close();
		EXPECT_EQ(fileBytes(), before) << "case " << i;
	}
}

TEST_F(StoreTest, SavingTheSameKeyTwiceLeavesOneRowWithTheSecondValues)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	theUser() = completeAccount();
	ASSERT_TRUE(theApp().SaveAccount());
	theUser().displayName = "Second";
	theUser().Password = "FEDCBA9876543210";
	// The key is the same on both saves, so the second save replaces the row rather than adding
	// one.
	ASSERT_TRUE(theApp().SaveAccount());
	EXPECT_EQ(rows("select SIPUri, displayName, Password from User"),
	          std::vector<std::string>{"sip:alice@sip.example.net:5060|Second|FEDCBA9876543210"});
	// A second account is a row of its own.
	theUser() = completeAccount("bob");
	ASSERT_TRUE(theApp().SaveAccount());
	EXPECT_EQ(rows("select count(*) from User"), std::vector<std::string>{"2"});
}

TEST_F(StoreTest, StoredRowHoldsEveryColumnInOrderWithIntegersAsIntegers)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	theUser() = completeAccount();
	ASSERT_TRUE(theApp().SaveAccount());
	// The row lists all 25 columns in table order; the typeof query checks that numbers are stored
	// as integers rather than as text.
	EXPECT_EQ(
	    value("select * from User"),
	    "sip:alice@sip.example.net:5060|alice|alice-auth|0123456789ABCDEF|sip.example.net|5060|example.net|"
	    "stun.example.net|3478|120|1|1|true|xp|xmpp.example.net|5222|1|desk|1|0|Alice A.|2|out.example.net|5070|1");
	EXPECT_EQ(value("select typeof(ProxyPort), typeof(KeepLive), typeof(Tls), typeof(ipv6), typeof(UserName) "
	                "from User"),
	          "integer|integer|integer|integer|text");
}

TEST_F(StoreTest, SaveRecordsAutoLoginAndLastAccountInOptions)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	theOptions().NetworkInterface = "eth0";
	theOptions().LastLoginUri = "sip:alice@sip.example.net:5060";
	theUser() = completeAccount();
	theUser().autoLogin = 1;
	ASSERT_TRUE(theApp().SaveAccount());
	// The automatic-login key is written only to the stored options row. NetworkInterface and
	// LastLoginUri are stored from the in-memory options.
	EXPECT_EQ(value("select AutoLoginSIPUri, NetworkInterface, LastLoginUri from Options"),
	          "sip:alice@sip.example.net:5060|eth0|sip:alice@sip.example.net:5060");
	EXPECT_TRUE(theOptions().AutoLoginSIPUri.empty()) << "the in-memory value stays for this run";

	// Saving again with autoLogin off clears the stored automatic-login key.
	theUser().autoLogin = 0;
	ASSERT_TRUE(theApp().SaveAccount());
	EXPECT_EQ(value("select AutoLoginSIPUri from Options"), "");
}

TEST_F(StoreTest, FirstSaveAddsTheDefaultGroupOnce)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	// The group name source returns wide text. It is stored as Base64 of its UTF-8 bytes with
	// GroupKey 10, and later saves for the same or another account add no second group.
	theApp().SetDefaultGroupNameSource([] { return CString(L"Mes contacts \u00e9"); });
	theUser() = completeAccount();
	ASSERT_TRUE(theApp().SaveAccount());
	TavUtility utility;
	const std::vector<std::string> group = {utility.Base64Encode("Mes contacts \xc3\xa9", true) + "|10"};
	EXPECT_EQ(rows("select GroupName, GroupKey from Groups"), group);
	ASSERT_TRUE(theApp().SaveAccount());
	theUser() = completeAccount("bob");
	ASSERT_TRUE(theApp().SaveAccount());
	EXPECT_EQ(rows("select GroupName, GroupKey from Groups"), group);
}

TEST_F(StoreTest, QuotesAndSqlInValuesRoundTripByteExact)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	UserInfo saved = completeAccount("o'brien");
	// A password the installation key enciphered: one it cannot read is not loaded for automatic login.
	ASSERT_TRUE(Crypto::Encrypt("o'brien's secret", saved.Password));
	saved.displayName = "x'); drop table User; --";
	saved.AuthName = "\"quoted\" \\ back'slash";
	saved.ProxyServer = "host'; delete from Options; --";
	saved.XMPPResource = "caf\xc3\xa9 \xe4\xbd\xa0";
	saved.SIPUri = saved.AccountKey();
	saved.autoLogin = 1;
	theUser() = saved;
	ASSERT_TRUE(theApp().SaveAccount());
	EXPECT_EQ(rows("select count(*) from User"), std::vector<std::string>{"1"});
	EXPECT_EQ(rows("select count(*) from Options"), std::vector<std::string>{"1"});

	// The next start: the options row names the account, which loads back unchanged.
	theDatabase().Close();
	// resetRecords clears the in-memory user and options, so the values compared below can only
	// have come from the file.
	resetRecords();
	ASSERT_TRUE(theApp().OpenDatabase());
	theApp().LoadOptions();
	ASSERT_EQ(theOptions().AutoLoginSIPUri, saved.SIPUri);
	theApp().LoadAutoLoginAccount();
	UserInfo expected = saved;
	expected.autoLogin = 0; // not a column
	EXPECT_TRUE(theUser() == expected);
	EXPECT_EQ(theUser().displayName, saved.displayName);
	EXPECT_EQ(theUser().ProxyServer, saved.ProxyServer);
}

TEST_F(StoreTest, AnInsertThatFailsKeepsTheOldRowAndReportsFailure)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	theUser() = completeAccount();
	theUser().autoLogin = 1;
	ASSERT_TRUE(theApp().SaveAccount());
	// The trigger makes every insert into User abort. A save that replaces the row must keep the
	// old row and leave the options row untouched.
	ASSERT_TRUE(
	    theDatabase().Exec("create trigger refuse before insert on User begin select raise(abort, 'refused'); end"));

	theUser().displayName = "Changed";
	theUser().autoLogin = 0;
	EXPECT_FALSE(theApp().SaveAccount());
	EXPECT_EQ(rows("select SIPUri, displayName from User"),
	          std::vector<std::string>{"sip:alice@sip.example.net:5060|Alice A."});
	EXPECT_EQ(value("select AutoLoginSIPUri from Options"), "sip:alice@sip.example.net:5060")
	    << "an account that was not stored must not change the options row";
	// The connection is usable afterwards (no transaction left open).
	EXPECT_TRUE(theDatabase().Exec("drop trigger refuse"));
	EXPECT_TRUE(theApp().SaveAccount());
	EXPECT_EQ(value("select displayName from User"), "Changed");
}

// One load rule. The given column of the stored row is set to the SQL literal in stored, which is
// spliced into an update. before seeds theUser() so the check can tell whether loading kept or
// overwrote the field; what labels a failure.
struct AccountLoadCase {
	const char *column;
	const char *stored; // SQL literal
	std::function<void(UserInfo &)> before;
	std::function<bool(const UserInfo &)> check;
	const char *what;
};

TEST_F(StoreTest, AccountLoadRules)
{
	auto nothing = [](UserInfo &) {};
	const std::vector<AccountLoadCase> cases = {
	    {"Tls", "2", nothing, [](const UserInfo &u) { return !u.Tls; }, "Tls 2 is false"},
	    {"Tls", "1", nothing, [](const UserInfo &u) { return u.Tls; }, "Tls 1 is true"},
	    {"Srtp", "'yes'", [](UserInfo &u) { u.Srtp = true; }, [](const UserInfo &u) { return !u.Srtp; },
	     "Srtp without digits is false"},
	    {"XMPPTLS", "2", nothing, [](const UserInfo &u) { return u.XMPPTLS == 1; }, "XMPPTLS 2 is 1"},
	    {"XMPPTLS", "0", [](UserInfo &u) { u.XMPPTLS = 1; }, [](const UserInfo &u) { return u.XMPPTLS == 0; },
	     "XMPPTLS 0 is 0"},
	    {"XMPPTLS", "''", [](UserInfo &u) { u.XMPPTLS = 1; }, [](const UserInfo &u) { return u.XMPPTLS == 1; },
	     "empty XMPPTLS keeps the field"},
	    {"ProxyPort", "''", [](UserInfo &u) { u.ProxyPort = 77; }, [](const UserInfo &u) { return u.ProxyPort == 77; },
	     "empty ProxyPort keeps the field"},
	    {"ProxyPort", "'5062'", nothing, [](const UserInfo &u) { return u.ProxyPort == 5062; }, "ProxyPort read"},
	    {"StunServerPort", "''", [](UserInfo &u) { u.StunServerPort = 9; },
	     [](const UserInfo &u) { return u.StunServerPort == 9; }, "empty StunServerPort keeps the field"},
	    {"RegVal", "''", nothing, [](const UserInfo &u) { return u.RegVal == 90; }, "empty RegVal keeps 90"},
	    {"RegVal", "'abc'", nothing, [](const UserInfo &u) { return u.RegVal == 0; }, "RegVal not a number is 0"},
	    {"XMPPServerPort", "''", [](UserInfo &u) { u.XMPPServerPort = 3; },
	     [](const UserInfo &u) { return u.XMPPServerPort == 3; }, "empty XMPPServerPort keeps the field"},
	    {"OutboundPort", "''", [](UserInfo &u) { u.OutboundPort = 55; },
	     [](const UserInfo &u) { return u.OutboundPort == 0; }, "empty OutboundPort reads 0"},
	    {"Transport", "4", nothing, [](const UserInfo &u) { return u.Transport == 0; }, "Transport 4 is 0"},
	    {"Transport", "-1", nothing, [](const UserInfo &u) { return u.Transport == 0; }, "Transport -1 is 0"},
	    {"Transport", "3", nothing, [](const UserInfo &u) { return u.Transport == 3; }, "Transport 3 kept"},
	    {"ipv6", "2", nothing, [](const UserInfo &u) { return u.ipv6 == 0; }, "ipv6 2 is 0"},
	    {"ipv6", "1", nothing, [](const UserInfo &u) { return u.ipv6 == 1; }, "ipv6 1 is 1"},
	    {"UserDomain", "NULL", [](UserInfo &u) { u.UserDomain = "kept"; },
	     [](const UserInfo &u) { return u.UserDomain == "kept"; }, "NULL keeps a text"},
	    {"Transport", "NULL", [](UserInfo &u) { u.Transport = 2; }, [](const UserInfo &u) { return u.Transport == 2; },
	     "NULL keeps a number"},
	    {"displayName", "'  spaced  '", nothing, [](const UserInfo &u) { return u.displayName == "  spaced  "; },
	     "texts copied unchanged"},
	};
	ASSERT_TRUE(theApp().OpenDatabase());
	// A full row whose key is 'sip:k@h:1'. Its file bytes are captured once, and each case below
	// starts from them, so no update carries over into the next case.
	ASSERT_TRUE(theDatabase().Exec(
	    "insert into User values ('sip:k@h:1', 'k', 'k', 'AA', 'h', 1, 'd', 's', 3478, 60, 1, 1, 'x', 'y', 'z', "
	    "5222, 0, 'r', 0, 0, 'n', 1, 'o', 5070, 0)"));
	theDatabase().Close();
	const std::string stored = fileBytes();
	for (const AccountLoadCase &c : cases) {
		resetRecords();
		WriteTestFile(databasePath(), stored);
		ASSERT_TRUE(theApp().OpenDatabase());
		ASSERT_TRUE(theDatabase().Exec(std::string("update User set ") + c.column + " = " + c.stored));
		// The options name this row's key, so LoadAutoLoginAccount selects it. Checking UserName
		// "k" confirms the row was found before the rule itself is checked.
		theOptions().AutoLoginSIPUri = "sip:k@h:1";
		c.before(theUser());
		theApp().LoadAutoLoginAccount();
		EXPECT_EQ(theUser().UserName, "k") << c.what;
		EXPECT_TRUE(c.check(theUser())) << c.column << " = " << c.stored << ": " << c.what;
		theDatabase().Close();
	}
}

TEST_F(StoreTest, NoMatchingRowOrNoAutoLoginUriLeavesUserInfoAlone)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	ASSERT_TRUE(theDatabase().Exec("insert into User (SIPUri, UserName) values ('', 'blank')"));
	ASSERT_TRUE(theDatabase().Exec("insert into User (SIPUri, UserName) values ('sip:a@b:1', 'a')"));
	// AutoLoginSIPUri starts empty. The row with an empty SIPUri still must not load.
	theApp().LoadAutoLoginAccount();
	EXPECT_TRUE(theUser() == UserInfo()) << "an empty automatic-login text loads nothing";
	// A different user, the same key in other letter case, and a text full of quotes must each
	// match no row and leave theUser() at its constructed state.
	for (const char *uri : {"sip:other@b:1", "SIP:A@B:1", "' or '1'='1"}) {
		theOptions().AutoLoginSIPUri = uri;
		theApp().LoadAutoLoginAccount();
		EXPECT_TRUE(theUser() == UserInfo()) << uri;
	}
}
