// The advanced account window: the fields it shows from the account in memory, what OK stores, the close box
// that stores nothing, Tab between its edit boxes, and its opening from the login window.
#include "LoginFixture.h"

#include "calls/AdvancedWindow.h"
#include "calls/LoginWnd.h"
#include "core/TextConversions.h"
#include "win/Button.h"
#include "win/ComboBox.h"

#include <QApplication>
#include <QTest>

namespace {

// Returns the window's transport list as a combo box so the tests can read its entries and
// selection; srtp below does the same for the SRTP check box.
CComboBox &transport(CWnd &w) { return *dynamic_cast<CComboBox *>(w.GetDlgItem(CAdvancedWindow::IDC_CMB_TRANSPORT)); }
CButton &srtp(CWnd &w) { return *dynamic_cast<CButton *>(w.GetDlgItem(CAdvancedWindow::IDC_CHECKBOX_SRTP)); }

// Every field the window shows differs from a default UserInfo, so each shown or stored value can
// be told apart; Transport 2 selects the third list entry, and Srtp set checks the box.
UserInfo sampleAccount()
{
	UserInfo user;
	user.displayName = "Gina G.";
	user.AuthName = "gina-auth";
	user.UserDomain = "g.example";
	user.RegVal = 300;
	user.Transport = 2;
	user.StunServer = "stun.g.example";
	user.StunServerPort = 3479;
	user.Srtp = true;
	return user;
}

} // namespace

// This empty subclass only gives the tests below their suite name on top of the login fixture's
// skin, texts and database.
class AdvancedWindow : public LoginFixture {};

TEST_F(AdvancedWindow, ShowsTheAccountsFields)
{
	// The window reads the account in memory when it opens, so the account must be set before
	// DoModal runs.
	theUser() = sampleAccount();
	CAdvancedWindow advanced;
	// The hook runs once the modal run has started and the controls exist; ending the dialog
	// inside it is what lets DoModal below return.
	onModalRun("advanced window", [&](CWnd &w) {
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_DISPLAYNAME), CString(L"Gina G."));
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_AUTHNAME), CString(L"gina-auth"));
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_USERDOMAIN), CString(L"g.example"));
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_REGISTERTIME), CString(L"300"));
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_STUNSERVER), CString(L"stun.g.example"));
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_STUNPORT), CString(L"3479"));
		// The list always holds the same four transports in this order, and the selected index is
		// the account's Transport value, here 2 for the third entry.
		ASSERT_EQ(transport(w).GetCount(), 4);
		const wchar_t *names[] = {L"UDP", L"TLS", L"TCP", L"PERS"};
		for (int i = 0; i < 4; ++i) {
			CString name;
			transport(w).GetLBText(i, name);
			EXPECT_EQ(name, CString(names[i]));
		}
		EXPECT_EQ(transport(w).GetCurSel(), 2);
		EXPECT_EQ(srtp(w).GetCheck(), BST_CHECKED);
		// The caption and control 1080 show string 20009 of DLG_LOGIN, and control 1133 shows
		// 20019; the IsEmpty check keeps an empty lookup from matching an empty control.
		EXPECT_EQ(w.GetWindowTextString(), theStrings().Get(L"DLG_LOGIN", 20009));
		EXPECT_EQ(text(w, 1080), theStrings().Get(L"DLG_LOGIN", 20009));
		EXPECT_EQ(text(w, 1133), theStrings().Get(L"DLG_LOGIN", 20019));
		EXPECT_FALSE(text(w, 1133).IsEmpty());
		w.EndDialog(IDCANCEL);
	});
	advanced.DoModal();
}

TEST_F(AdvancedWindow, AnOddTransportShowsUdpAndIsResetEvenWhenClosedWithoutOk)
{
	theUser() = sampleAccount();
	// Transport 5 lies past the four list entries, so the window selects UDP at index 0.
	theUser().Transport = 5;
	CAdvancedWindow advanced;
	onModalRun("advanced window", [&](CWnd &w) {
		EXPECT_EQ(transport(w).GetCurSel(), 0);
		type(w, CAdvancedWindow::IDC_EDT_DISPLAYNAME, L"changed");
		// IDC_BTN_3 ends the run with its own number as the result, neither IDOK nor IDCANCEL.
		click(w, CAdvancedWindow::IDC_BTN_3);
	});
	EXPECT_EQ(advanced.DoModal(), int(CAdvancedWindow::IDC_BTN_3));
	// Only Transport differs from the sample: the out-of-range 5 was already rewritten to 0 when
	// the window opened, while the typed display name was dropped because the close box stores
	// nothing.
	UserInfo expected = sampleAccount();
	expected.Transport = 0;
	EXPECT_TRUE(theUser() == expected) << "the close box stores nothing";
}

TEST_F(AdvancedWindow, OkStoresTheFields)
{
	// Each case gives what is typed and chosen, then what the account must hold after OK: regVal
	// from the register-time text, tls from the transport, stunServerPort from the port text.
	struct Case {
		const wchar_t *registerTime;
		int transportIndex;
		const wchar_t *stunServer, *stunPort;
		bool srtp;
		std::int32_t regVal;
		bool tls;
		std::int32_t stunServerPort;
	};
	// "abc" gives 0 and "  120s" gives 120, so leading spaces are skipped and reading stops at the
	// first non-digit; "x1" gives port 0, "-1" keeps its sign, and Tls is set only for index 1.
	const Case cases[] = {
	    {L"abc", 1, L"", L"", false, 0, true, 0},
	    {L"45", 2, L"stun.h.example", L"3480", true, 45, false, 3480},
	    {L"  120s", 3, L"s", L"x1", false, 120, false, 0},
	    {L"-1", 0, L"s", L"7", true, -1, false, 7},
	};
	for (const Case &c : cases) {
		// Every case has its own transport index, so the index alone names the failing case.
		SCOPED_TRACE(c.transportIndex);
		theUser() = sampleAccount();
		// Tls starts as the opposite of the expected value, so the check below proves OK wrote it
		// rather than left it.
		theUser().Tls = !c.tls;
		CAdvancedWindow advanced;
		onModalRun("advanced window", [&](CWnd &w) {
			type(w, CAdvancedWindow::IDC_EDT_DISPLAYNAME, L"Hugo");
			// Typing an empty auth name shows that OK stores an empty field as empty.
			type(w, CAdvancedWindow::IDC_EDT_AUTHNAME, L"");
			type(w, CAdvancedWindow::IDC_EDT_USERDOMAIN, L"h.example");
			type(w, CAdvancedWindow::IDC_EDT_REGISTERTIME, c.registerTime);
			transport(w).SetCurSel(c.transportIndex);
			type(w, CAdvancedWindow::IDC_EDT_STUNSERVER, c.stunServer);
			type(w, CAdvancedWindow::IDC_EDT_STUNPORT, c.stunPort);
			srtp(w).SetCheck(c.srtp ? BST_CHECKED : BST_UNCHECKED);
			click(w, CAdvancedWindow::IDC_BTN_OK);
		});
		ASSERT_EQ(advanced.DoModal(), IDOK);
		const UserInfo &user = theUser();
		EXPECT_EQ(user.displayName, "Hugo");
		EXPECT_EQ(user.AuthName, "");
		EXPECT_EQ(user.UserDomain, "h.example");
		EXPECT_EQ(user.RegVal, c.regVal);
		EXPECT_EQ(user.Transport, c.transportIndex);
		EXPECT_EQ(user.Tls, c.tls);
		// The account holds narrow strings and the window wide text, so the typed STUN server is
		// converted before the comparison.
		EXPECT_EQ(user.StunServer, WideToAnsi(c.stunServer));
		EXPECT_EQ(user.StunServerPort, c.stunServerPort);
		EXPECT_EQ(user.Srtp, c.srtp);
	}
}

TEST_F(AdvancedWindow, TabInAnEditBoxMovesToTheNextWindow)
{
	CAdvancedWindow advanced;
	onModalRun("advanced window", [&](CWnd &w) {
		CWnd *first = w.GetDlgItem(CAdvancedWindow::IDC_EDT_DISPLAYNAME);
		first->SetFocus();
		// Focus may arrive later than SetFocus returns, so the test waits up to 2000 ms before
		// sending Tab to whatever widget holds the focus.
		ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == first; }, 2000));
		QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
		EXPECT_EQ(CWnd::GetFocus(), w.GetDlgItem(CAdvancedWindow::IDC_EDT_AUTHNAME));
		// The field started empty because the fixture resets the account, so any text here would
		// be a typed Tab.
		EXPECT_EQ(text(w, CAdvancedWindow::IDC_EDT_DISPLAYNAME), CString(L"")) << "no tab typed";
		// The STUN port's next window is the transport list, whatever the screen order.
		CWnd *port = w.GetDlgItem(CAdvancedWindow::IDC_EDT_STUNPORT);
		port->SetFocus();
		ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == port; }, 2000));
		QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
		EXPECT_EQ(CWnd::GetFocus(), w.GetDlgItem(CAdvancedWindow::IDC_CMB_TRANSPORT));
		w.EndDialog(IDCANCEL);
	});
	advanced.DoModal();
}

TEST_F(AdvancedWindow, TheLoginWindowOpensItAndSignsInWithWhatItStored)
{
	CLoginWnd login;
	// Steps go to windows in the order their modal runs start: the login hook clicks Advanced,
	// whose nested run takes the second step, and only after it ends does the Login click go
	// through.
	onModalRuns({
	    {"login window",
	     [&](CWnd &w) {
		     type(w, CLoginWnd::IDC_CMB_USERNAME, L"ivy");
		     type(w, CLoginWnd::IDC_EDT_PASSWORD, L"pw");
		     click(w, CLoginWnd::IDC_BTN_ADVANCED);
		     // This click runs after the advanced window's nested run has ended, so sign-in sees
		     // what OK stored there.
		     click(w, CLoginWnd::IDC_BTN_LOGIN);
	     }},
	    {"advanced window opened from the login window",
	     [&](CWnd &w) {
		     // The nested run's window must be the advanced window itself, not a message box or
		     // another dialog.
		     EXPECT_NE(dynamic_cast<CAdvancedWindow *>(&w), nullptr);
		     type(w, CAdvancedWindow::IDC_EDT_DISPLAYNAME, L"Ivy I.");
		     transport(w).SetCurSel(1);
		     click(w, CAdvancedWindow::IDC_BTN_OK);
	     }},
	});
	ASSERT_EQ(login.DoModal(), IDOK);
	EXPECT_EQ(theUser().UserName, "ivy");
	EXPECT_EQ(theUser().displayName, "Ivy I.");
	EXPECT_EQ(theUser().Transport, 1);
	// Tls follows from choosing transport index 1 in the advanced window.
	EXPECT_TRUE(theUser().Tls);
}
