// The login window on a fixture database: the account list, filling the fields from a stored account, the
// sign-in that builds the account, the field checks, Delete and Close.
#include "LoginFixture.h"

#include "calls/LoginWnd.h"
#include "core/Crypto.h"
#include "core/SystemHelpers.h"
#include "orvane/BuildSettings.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"

#include <QApplication>
#include <QTest>

namespace {

// Encrypts a plain password into the hex form the User table holds, so fixture rows carry
// passwords as the window finds them; a failed encryption fails the test but still returns the
// string.
std::string cipher(const std::string &plain)
{
	std::string hex;
	EXPECT_TRUE(Crypto::Encrypt(plain, hex));
	return hex;
}

// The reverse of cipher, so a test can compare the account's encrypted password with the typed
// text.
std::string plainOf(const std::string &hex)
{
	std::string plain;
	EXPECT_TRUE(Crypto::Decrypt(hex, plain));
	return plain;
}

// Returns -1 when the control is missing or not a button, so a missing box cannot pass as
// BST_UNCHECKED, which is 0.
int checked(CWnd &window, UINT id)
{
	auto *box = dynamic_cast<CButton *>(window.GetDlgItem(int(id)));
	return box ? box->GetCheck() : -1;
}

// The user-name combo box: its entries are the stored accounts and its edit text is the name
// field.
CComboBox &combo(CWnd &window) { return *dynamic_cast<CComboBox *>(window.GetDlgItem(CLoginWnd::IDC_CMB_USERNAME)); }

// SetCurSel alone sends no notification, so choose also sends the CBN_SELCHANGE command with the
// combo's handle, as a user's pick would, to make the window load that account.
void choose(CWnd &window, int index)
{
	combo(window).SetCurSel(index);
	window.SendMessage(WM_COMMAND, MAKEWPARAM(CLoginWnd::IDC_CMB_USERNAME, CBN_SELCHANGE),
	                   LPARAM(reinterpret_cast<std::uintptr_t>(combo(window).m_hWnd)));
}

// A key pressed in the control that holds the focus, as the user would press it.
void pressIn(CWnd &control, Qt::Key key)
{
	control.SetFocus();
	// The key goes to QApplication's focus widget, so the test waits up to 2000 ms for the focus
	// to reach this control first.
	ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == &control; }, 2000));
	QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

class LoginWindow : public LoginFixture {
protected:
	// Three accounts: alice remembers her password, bob does not, carol's row holds odd values.
	void storeAccounts()
	{
		// The passwords are stored encrypted; alice's XMPPUserName 'true' and bob's 'false' hold
		// the remember choice, and carol's row has NULL AuthName, port 0, transport 7 and flags of
		// 2.
		sql(SqlFormat("insert into User (SIPUri, UserName, AuthName, Password, ProxyServer, ProxyPort, UserDomain, "
		              "StunServer, StunServerPort, RegVal, XMPPUserName, Tls, Srtp, displayName, Transport, "
		              "OutboundServer, OutboundPort, ipv6) values "
		              "('sip:alice@127.0.0.1:5099', 'alice', 'alice-auth', %Q, '127.0.0.1', 5099, 'a.example', "
		              "'stun.a.example', 3479, 120, 'true', 1, 1, 'Alice A.', 2, 'out.a.example', 5070, 1),"
		              "('sip:bob@127.0.0.1:5099', 'bob', 'bob-auth', %Q, '127.0.0.1', 5099, 'b.example', "
		              "'', 0, 90, 'false', 0, 0, 'Bob B.', 0, '', 0, 0),"
		              "('sip:carol@10.0.0.9:0', 'carol', NULL, '', '10.0.0.9', 0, '', '', 0, 60, 'true', 2, 2, "
		              "'Carol', 7, '', 0, 2)",
		              cipher("alice-secret").c_str(), cipher("bob-secret").c_str()));
	}
};

TEST_F(LoginWindow, WithNoAccountTheListIsEmptyAndTheFieldsShowTheService)
{
	CLoginWnd login;
	bool seen = false;
	onModalRun("login window", [&](CWnd &w) {
		seen = true;
		EXPECT_EQ(combo(w).GetCount(), 0);
		EXPECT_EQ(combo(w).GetCurSel(), CB_ERR);
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_PASSWORD), CString(L""));
		// With no account the server fields show the build's service host and port 5099, and the
		// server field stays hidden.
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_SIPSERVER), CString(BuildSettings::SipServerHost));
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_SIPSERVERPORT), CString(L"5099"));
		EXPECT_FALSE(w.GetDlgItem(CLoginWnd::IDC_EDT_SIPSERVER)->IsWindowVisible());
		EXPECT_EQ(w.GetWindowTextString(), CString(L"Orvane Softphone"));
		EXPECT_EQ(text(w, 1080), theStrings().Get(L"DLG_LOGIN", 20000));
		EXPECT_EQ(text(w, 1116), theStrings().Get(L"DLG_LOGIN", 20028));
		EXPECT_EQ(text(w, CLoginWnd::IDC_BTN_LOGIN), theStrings().Get(L"DLG_LOGIN", 20010));
		// An empty lookup would also equal an empty button text, so the text must not be empty.
		EXPECT_FALSE(text(w, CLoginWnd::IDC_BTN_LOGIN).IsEmpty());
		EXPECT_EQ(checked(w, CLoginWnd::IDC_CHECK_AUTORUN), BST_UNCHECKED);
		click(w, CLoginWnd::IDC_BTN_CLOSE);
	});
	// Close ends the run with IDCLOSE, closes the database and leaves the account at its default.
	EXPECT_EQ(login.DoModal(), IDCLOSE);
	EXPECT_TRUE(seen);
	EXPECT_FALSE(theDatabase().IsOpen()) << "Close also closes the database connection";
	EXPECT_TRUE(theUser() == UserInfo());
}

TEST_F(LoginWindow, TheLastAccountIsSelectedAndItsRememberChoiceDecidesThePassword)
{
	storeAccounts();
	// The last-login URI is in upper case, yet alice is selected, so the match ignores case.
	theOptions().LastLoginUri = "SIP:ALICE@127.0.0.1:5099";
	// Autorun is enabled beforehand so its box shows checked; RemoveAutoRun at the end turns it
	// off again for later tests.
	AddAutoRun();
	CLoginWnd login;
	onModalRun("login window", [&](CWnd &w) {
		ASSERT_EQ(combo(w).GetCount(), 3);
		// AccountList holds the URIs in the same order as the combo's entries.
		EXPECT_EQ(login.AccountList().size(), 3u);
		const int alice = combo(w).GetCurSel();
		ASSERT_GE(alice, 0);
		EXPECT_EQ(login.AccountList()[size_t(alice)], CString(L"sip:alice@127.0.0.1:5099"));
		EXPECT_EQ(text(w, CLoginWnd::IDC_CMB_USERNAME), CString(L"alice"));
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_PASSWORD), CString(L"alice-secret"));
		EXPECT_EQ(checked(w, CLoginWnd::IDC_CHK_REMEMBER), BST_CHECKED);
		EXPECT_EQ(checked(w, CLoginWnd::IDC_CHECK_AUTORUN), BST_CHECKED);
		EXPECT_EQ(theUser().AuthName, "alice-auth");
		EXPECT_EQ(theUser().Transport, 2);
		EXPECT_TRUE(theUser().Tls);

		// bob does not remember his password: the box is cleared and so is the field.
		int bob = -1;
		// The list order is not assumed, so bob's index is looked up by his URI.
		for (size_t i = 0; i < login.AccountList().size(); ++i)
			if (login.AccountList()[i] == CString(L"sip:bob@127.0.0.1:5099"))
				bob = int(i);
		ASSERT_GE(bob, 0);
		choose(w, bob);
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_PASSWORD), CString(L""));
		EXPECT_EQ(checked(w, CLoginWnd::IDC_CHK_REMEMBER), BST_UNCHECKED);
		EXPECT_EQ(theUser().AuthName, "bob-auth");
		EXPECT_EQ(theUser().displayName, "Bob B.");
		EXPECT_EQ(theUser().Transport, 0);
		EXPECT_FALSE(theUser().Tls);
		// Fields the row does not name keep what the account before left.
		EXPECT_EQ(theUser().ipv6, 0);

		// carol's odd values: transport 7 reads as 0, flags of 2 as 0, port 0 shows the service's port, NULL
		// leaves the field as it was.
		int carol = 3 - alice - bob;
		choose(w, carol);
		EXPECT_EQ(theUser().Transport, 0);
		EXPECT_FALSE(theUser().Tls);
		EXPECT_FALSE(theUser().Srtp);
		EXPECT_EQ(theUser().ipv6, 0);
		// carol's AuthName is NULL, so bob's value stays in memory.
		EXPECT_EQ(theUser().AuthName, "bob-auth");
		EXPECT_EQ(theUser().ProxyPort, 0);
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_SIPSERVER), CString(L"10.0.0.9"));
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_SIPSERVERPORT), CString(L"5099"));
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_PASSWORD), CString(L""));
		// carol's XMPPUserName is 'true', so the remember box is checked although her password is
		// empty.
		EXPECT_EQ(checked(w, CLoginWnd::IDC_CHK_REMEMBER), BST_CHECKED);
		w.EndDialog(IDCANCEL);
	});
	EXPECT_EQ(login.DoModal(), IDCANCEL);
	RemoveAutoRun();
}

TEST_F(LoginWindow, AnUnknownLastAccountSelectsTheFirstEntry)
{
	storeAccounts();
	theOptions().LastLoginUri = "sip:nobody@127.0.0.1:5099";
	CLoginWnd login;
	onModalRun("login window", [&](CWnd &w) {
		EXPECT_EQ(combo(w).GetCurSel(), 0);
		// The account in memory is the one for the first entry.
		EXPECT_EQ(CString(theUser().SIPUri.c_str()), login.AccountList()[0]);
		w.EndDialog(IDCANCEL);
	});
	login.DoModal();
}

TEST_F(LoginWindow, SignInBuildsTheAccountOnTheServiceAndKeepsTheSelectedAccountsOtherFields)
{
	storeAccounts();
	theOptions().LastLoginUri = "sip:alice@127.0.0.1:5099";
	// A network interface is set so the test can show that sign-in clears it.
	theOptions().NetworkInterface = "eth7";
	CLoginWnd login;
	onModalRun("login window", [&](CWnd &w) {
		// A new name typed over alice, with a password of its own.
		type(w, CLoginWnd::IDC_CMB_USERNAME, L"dave");
		type(w, CLoginWnd::IDC_EDT_PASSWORD, L"dave-pw");
		// The server and port typed here are not used: the built account takes the build's service
		// host and port 5099.
		type(w, CLoginWnd::IDC_EDT_SIPSERVER, L"elsewhere.example");
		type(w, CLoginWnd::IDC_EDT_SIPSERVERPORT, L"1");
		dynamic_cast<CButton *>(w.GetDlgItem(CLoginWnd::IDC_CHECK_AUTOLOGIN))->SetCheck(BST_CHECKED);
		dynamic_cast<CButton *>(w.GetDlgItem(CLoginWnd::IDC_CHECK_AUTORUN))->SetCheck(BST_CHECKED);
		click(w, CLoginWnd::IDC_BTN_LOGIN);
	});
	ASSERT_EQ(login.DoModal(), IDOK);
	const UserInfo &user = theUser();
	const std::string host = BuildSettings::SipServerHost;
	EXPECT_EQ(user.UserName, "dave");
	// The account holds the password encrypted, and it must decrypt to the typed text.
	EXPECT_EQ(plainOf(user.Password), "dave-pw");
	EXPECT_EQ(user.ProxyServer, host);
	EXPECT_EQ(user.ProxyPort, 5099);
	// The URI is built from the typed name and the service host and port; it is also the account
	// key and becomes the last-login URI.
	EXPECT_EQ(user.SIPUri, "sip:dave@" + host + ":5099");
	EXPECT_EQ(user.SIPUri, user.AccountKey());
	EXPECT_EQ(user.autoLogin, 1);
	// XMPPUserName holds the remember choice as the text "true" or "false".
	EXPECT_EQ(user.XMPPUserName, "true");
	EXPECT_EQ(theOptions().LastLoginUri, user.SIPUri);
	EXPECT_EQ(theOptions().NetworkInterface, "");
	EXPECT_TRUE(IsAutoRunEnabled());
	// What the window does not show stays as alice's row gave it.
	EXPECT_EQ(user.AuthName, "alice-auth");
	EXPECT_EQ(user.displayName, "Alice A.");
	EXPECT_EQ(user.StunServer, "stun.a.example");
	EXPECT_EQ(user.Transport, 2);
	EXPECT_TRUE(user.IsComplete());
	RemoveAutoRun();
}

TEST_F(LoginWindow, TheRememberChoiceIsKeptAndAutomaticSignInImpliesIt)
{
	struct Case {
		bool remember, autoLogin;
		const char *stored;
	};
	// stored is the XMPPUserName text expected: "true" whenever either box is checked, "false"
	// only when both are clear.
	const Case cases[] = {{false, false, "false"}, {true, false, "true"}, {false, true, "true"}, {true, true, "true"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.remember << c.autoLogin);
		theUser() = UserInfo();
		CLoginWnd login;
		onModalRun("login window", [&](CWnd &w) {
			type(w, CLoginWnd::IDC_CMB_USERNAME, L"erin");
			type(w, CLoginWnd::IDC_EDT_PASSWORD, L"pw");
			dynamic_cast<CButton *>(w.GetDlgItem(CLoginWnd::IDC_CHK_REMEMBER))->SetCheck(c.remember);
			dynamic_cast<CButton *>(w.GetDlgItem(CLoginWnd::IDC_CHECK_AUTOLOGIN))->SetCheck(c.autoLogin);
			click(w, CLoginWnd::IDC_BTN_LOGIN);
		});
		ASSERT_EQ(login.DoModal(), IDOK);
		EXPECT_EQ(theUser().XMPPUserName, c.stored);
		EXPECT_EQ(theUser().autoLogin, c.autoLogin ? 1 : 0);
		// Autorun stays off because its box was left unchecked.
		EXPECT_FALSE(IsAutoRunEnabled());
		// Stored, the password stays only when it is remembered; in memory it is there for the sign-in.
		ASSERT_TRUE(theApp().SaveAccount());
		// SaveAccount leaves the password in memory: it still decrypts to "pw".
		EXPECT_EQ(plainOf(theUser().Password), "pw");
		const std::vector<std::string> stored =
		    rows(SqlFormat("select Password, XMPPUserName from User where SIPUri = %Q", theUser().SIPUri.c_str()));
		ASSERT_EQ(stored.size(), 1u);
		// A row reads as password and remember text joined by "|": the encrypted password with
		// "true", an empty one with "false", so the false/false case expects "|false".
		EXPECT_EQ(stored[0], (std::string(c.stored) == "true" ? theUser().Password : "") + "|" + c.stored);
	}
}

TEST_F(LoginWindow, AnEmptyNameOrPasswordIsRefusedWithTheMessageBox)
{
	const struct {
		const wchar_t *name, *password;
	} cases[] = {{L"", L"pw"}, {L"frank", L""}, {L"", L""}};
	for (const auto &c : cases) {
		// The trace shows the name's length, 0 for an empty name and 5 otherwise.
		SCOPED_TRACE(CString(c.name).str().size());
		// The fixture's list of boxes lasts across loop turns, so it is cleared for each case to
		// count its own.
		boxes.clear();
		theUser() = UserInfo();
		CLoginWnd login;
		bool stayedOpen = false;
		onModalRun("login window", [&](CWnd &w) {
			type(w, CLoginWnd::IDC_CMB_USERNAME, c.name);
			type(w, CLoginWnd::IDC_EDT_PASSWORD, c.password);
			click(w, CLoginWnd::IDC_BTN_LOGIN);
			// A refused sign-in leaves the dialog visible and still in its run, so the hook has to
			// end it itself.
			stayedOpen = w.IsWindowVisible() && w.IsModal();
			w.EndDialog(IDCANCEL);
		});
		EXPECT_EQ(login.DoModal(), IDCANCEL);
		EXPECT_TRUE(stayedOpen);
		// Exactly one box is recorded, with title 20000 and text 20021, and the fixture answers it
		// with OK.
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].title, theStrings().Get(L"DLG_LOGIN", 20000));
		EXPECT_EQ(boxes[0].text, theStrings().Get(L"DLG_LOGIN", 20021));
		EXPECT_FALSE(boxes[0].text.IsEmpty());
		EXPECT_TRUE(theUser() == UserInfo()) << "nothing is taken";
		EXPECT_EQ(theOptions().LastLoginUri, "");
	}
}

TEST_F(LoginWindow, DeleteInTheNameFieldRemovesExactlyThatAccountEvenWithQuotesInIt)
{
	storeAccounts();
	// The name holds a quote and SQL text; the test ends by checking that only this row is gone
	// and the other three rows remain.
	const std::string hostile = "x'); drop table User; --";
	sql(SqlFormat("insert into User (SIPUri, UserName, Password, ProxyServer, ProxyPort, XMPPUserName) values "
	              "(%Q, %Q, '', '127.0.0.1', 5099, 'false')",
	              ("sip:" + hostile + "@127.0.0.1:5099").c_str(), hostile.c_str()));
	theOptions().LastLoginUri = "sip:" + hostile + "@127.0.0.1:5099";
	CLoginWnd login;
	onModalRun("login window", [&](CWnd &w) {
		ASSERT_EQ(combo(w).GetCount(), 4);
		EXPECT_EQ(text(w, CLoginWnd::IDC_CMB_USERNAME), CString(hostile.c_str()));
		// Delete in the name field removes the account made from the name and the server and port
		// fields, then clears all three fields.
		pressIn(combo(w), Qt::Key_Delete);
		EXPECT_EQ(text(w, CLoginWnd::IDC_CMB_USERNAME), CString(L""));
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_SIPSERVER), CString(L""));
		EXPECT_EQ(text(w, CLoginWnd::IDC_EDT_SIPSERVERPORT), CString(L""));
		EXPECT_EQ(combo(w).GetCount(), 4) << "the list stays until the window opens again";
		EXPECT_EQ(login.AccountList().size(), 4u);
		// A second Delete with the field empty deletes nothing.
		pressIn(combo(w), Qt::Key_Delete);
		w.EndDialog(IDCANCEL);
	});
	login.DoModal();
	// Only the three first accounts remain: the first Delete removed the quoted one, and the
	// second, with empty fields, removed nothing.
	EXPECT_EQ(rows("select SIPUri from User order by SIPUri"),
	          (std::vector<std::string>{"sip:alice@127.0.0.1:5099", "sip:bob@127.0.0.1:5099", "sip:carol@10.0.0.9:0"}));
}

TEST_F(LoginWindow, DeleteUsesTheServerAndPortFieldsAndOnlyTheNameField)
{
	storeAccounts();
	theOptions().LastLoginUri = "sip:bob@127.0.0.1:5099";
	CLoginWnd login;
	onModalRun("login window", [&](CWnd &w) {
		// Delete in the password field is typing, not deleting.
		pressIn(*w.GetDlgItem(CLoginWnd::IDC_EDT_PASSWORD), Qt::Key_Delete);
		// bob's name is still there, so the Delete in the password field removed nothing.
		EXPECT_EQ(text(w, CLoginWnd::IDC_CMB_USERNAME), CString(L"bob"));
		// An empty port field counts as the service's port.
		type(w, CLoginWnd::IDC_CMB_USERNAME, L"alice");
		type(w, CLoginWnd::IDC_EDT_SIPSERVERPORT, L"");
		pressIn(combo(w), Qt::Key_Delete);
		w.EndDialog(IDCANCEL);
	});
	login.DoModal();
	EXPECT_EQ(rows("select SIPUri from User order by SIPUri"),
	          (std::vector<std::string>{"sip:bob@127.0.0.1:5099", "sip:carol@10.0.0.9:0"}));
}
