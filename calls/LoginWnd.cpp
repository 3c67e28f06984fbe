/*
 * Implements the modal sign-in window. OnCreate finds the controls and sets the localised labels.
 * It shows the fixed service server and port, then fills the account combo and m_accounts from the
 * User table. The two stay index-aligned, and the last-used account is preselected.
 * OnSelectAccount queries that account's row, and OnAccountRow copies its columns into theUser()
 * and the fields. OnLogin checks the input, fills theUser() for the caller and ends with IDOK. The
 * Delete key in the name field deletes the User row matching the typed account.
 */
#include "calls/LoginWnd.h"

#include "calls/AdvancedWindow.h"
#include "calls/MessageBox.h"
#include "core/Crypto.h"
#include "core/DecimalText.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/SystemHelpers.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/SkinEdit.h"
#include "win/MessageMap.h"

namespace {

// Pairs a dialog control with its string key in the DLG_LOGIN section.
struct LabelText {
	UINT control;
	int key; // DLG_LOGIN
};
// Applied once in OnCreate. A control the skin lacks gives a null window, which SetText skips.
constexpr LabelText Labels[] = {
    {CLoginWnd::IDC_STA_TITLE, 20000},    {CLoginWnd::IDC_STATIC_LINE3, 20003}, {CLoginWnd::IDC_STATIC_LINE4, 20004},
    {CLoginWnd::IDC_STATIC_LINE5, 20005}, {CLoginWnd::IDC_STATIC_LINE6, 20006}, {CLoginWnd::IDC_STATIC_LINE7, 20007},
    {CLoginWnd::IDC_STATIC_LINE8, 20008}, {CLoginWnd::IDC_STATIC_LINE9, 20028}, {CLoginWnd::IDC_BTN_ADVANCED, 20009},
    {CLoginWnd::IDC_BTN_LOGIN, 20010},
};

const CString &LoginText(int key) { return theStrings().Get(L"DLG_LOGIN", key); }

CString Decimal(int value)
{
	CString text;
	text.Format(L"%d", value);
	return text;
}

// A missing box counts as unchecked.
bool IsChecked(const CSkinButton *box) { return box && box->GetCheck() == BST_CHECKED; }

void SetCheck(CSkinButton *box, bool checked)
{
	if (box)
		box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

// A missing window yields an empty text.
CString TextOf(const CWnd *window) { return window ? window->GetWindowTextString() : CString(); }

void SetText(CWnd *window, const CString &text)
{
	if (window)
		window->SetWindowText(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CLoginWnd, CUIWnd)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_ADVANCED, OnAdvanced)
	ON_BN_CLICKED(IDC_BTN_LOGIN, OnLogin)
	ON_BN_CLICKED(IDC_BTN_CLOSE, OnBtnClose)
	ON_CBN_SELCHANGE(IDC_CMB_USERNAME, OnSelectAccount)
END_MESSAGE_MAP()

CLoginWnd::CLoginWnd() = default;
CLoginWnd::~CLoginWnd() = default;

// The controls are looked up first because the labels, the account list and OnSelectAccount all
// write through them. The list is loaded before OnSelectAccount, which reads the combo's
// selection.
int CLoginWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	// dynamic_cast gives null for a missing control or one of another class. The helpers above and
	// the checks in each method treat null as absent.
	m_pUserName = dynamic_cast<CSkinComboBox *>(GetDlgItem(IDC_CMB_USERNAME));
	m_pPassword = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_PASSWORD));
	m_pServer = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_SIPSERVER));
	m_pPort = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_SIPSERVERPORT));
	m_pAutoLogin = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_CHECK_AUTOLOGIN));
	m_pAutoRun = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_CHECK_AUTORUN));
	m_pRemember = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_CHK_REMEMBER));

	for (const LabelText &label : Labels)
		SetText(GetDlgItem(int(label.control)), LoginText(label.key));
	SetWindowText(L"Orvane Softphone");
	SetText(m_pServer, AnsiToWide(BuildSettings::ServiceSipServerHost()));
	SetText(m_pPort, Decimal(ServicePort));

	LoadAccountList();
	OnSelectAccount();
	SetCheck(m_pAutoRun, IsAutoRunEnabled());
	return 0;
}

// Each row adds its UserName to the combo and its SIPUri to m_accounts at the same index. A
// missing cell becomes an empty string so the indexes stay aligned. At most MaxAccounts (500) rows
// are taken.
void CLoginWnd::LoadAccountList()
{
	m_accounts.clear();
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	if (!m_pUserName || !theDatabase().Query("select SIPUri, UserName from User", table, rows, columns, error)) {
		// The table is freed on the failure path as well as after a successful read.
		TavSQL::FreeTable(table);
		return;
	}
	for (int row = 0; row < rows && m_accounts.size() < MaxAccounts; ++row) {
		const char *uri = SqlCell(table, columns, row, "SIPUri");
		const char *name = SqlCell(table, columns, row, "UserName");
		m_pUserName->AddString(AnsiToWide(name ? name : ""));
		m_accounts.push_back(AnsiToWide(uri ? uri : ""));
	}
	TavSQL::FreeTable(table);

	// Preselects the entry whose SIPUri matches LastLoginUri, ignoring case. Failing that it picks
	// the first entry, and with an empty list it picks none.
	const CString last = AnsiToWide(theOptions().LastLoginUri);
	int selected = m_accounts.empty() ? -1 : 0;
	for (size_t i = 0; i < m_accounts.size(); ++i) {
		if (m_accounts[i].CompareNoCase(last) == 0) {
			selected = int(i);
			break;
		}
	}
	if (selected >= 0)
		m_pUserName->SetCurSel(selected);
}

// Returns without changes when there is no selection, the index is past m_accounts, or the stored
// SIPUri is empty. Otherwise each matching row is handed to OnAccountRow, with this passed as the
// context.
void CLoginWnd::OnSelectAccount()
{
	if (!m_pUserName || m_pUserName->GetCount() <= 0)
		return;
	const int selected = m_pUserName->GetCurSel();
	if (selected < 0 || size_t(selected) >= m_accounts.size())
		return;
	const CString &uri = m_accounts[size_t(selected)];
	if (uri.IsEmpty())
		return;
	std::string error;
	theDatabase().Exec(SqlFormat("select * from User where SIPUri = %Q", WideToAnsi(uri).c_str()), &OnAccountRow, this,
	                   error);
}

// Static callback: window is the CLoginWnd passed to Exec. Column names match regardless of case.
// A null name or value is skipped, so that field of theUser() keeps its earlier value.
int CLoginWnd::OnAccountRow(void *window, int columns, char **values, char **names)
{
	auto *self = static_cast<CLoginWnd *>(window);
	UserInfo &user = theUser();
	for (int c = 0; c < columns; ++c) {
		const char *name = names[c];
		const char *value = values[c];
		if (!name || !value)
			continue;
		auto is = [name](const char *column) { return TavUtility().CompareNoCase(name, column) == 0; };
		const std::int32_t number = DecimalValue(value);
		if (is("SIPUri"))
			user.SIPUri = value;
		else if (is("UserName"))
			user.UserName = value;
		else if (is("AuthName"))
			user.AuthName = value;
		else if (is("UserDomain"))
			user.UserDomain = value;
		else if (is("StunServer"))
			user.StunServer = value;
		else if (is("displayName"))
			user.displayName = value;
		else if (is("OutboundServer"))
			user.OutboundServer = value;
		else if (is("Password"))
			user.Password = value;
		else if (is("ProxyServer")) {
			user.ProxyServer = value;
			SetText(self->m_pServer, AnsiToWide(user.ProxyServer));
		} else if (is("ProxyPort")) {
			user.ProxyPort = number;
			// A stored port of 0 shows ServicePort, so the field reads 5099.
			SetText(self->m_pPort, Decimal(number ? number : ServicePort));
		} else if (is("StunServerPort"))
			user.StunServerPort = number;
		else if (is("RegVal"))
			user.RegVal = number;
		else if (is("OutboundPort"))
			user.OutboundPort = number;
		else if (is("Tls"))
			user.Tls = number == 1;
		else if (is("Srtp"))
			user.Srtp = number == 1;
		else if (is("ipv6"))
			user.ipv6 = number == 1 ? 1 : 0;
		else if (is("Transport"))
			user.Transport = number >= 0 && number <= 3 ? number : 0;
		else if (is("XMPPUserName"))
			user.XMPPUserName = value;
	}

	// OnLogin stores "true" in XMPPUserName when the password is remembered. The stored password
	// is then deciphered into the field, and it stays empty if deciphering fails. Otherwise the
	// password field is cleared.
	if (user.XMPPUserName == "true") {
		SetCheck(self->m_pRemember, true);
		std::string plain;
		if (!Crypto::Decrypt(user.Password, plain))
			plain.clear();
		SetText(self->m_pPassword, AnsiToWide(plain));
	} else {
		SetCheck(self->m_pRemember, false);
		SetText(self->m_pPassword, CString());
	}
	return 0;
}

void CLoginWnd::OnAdvanced()
{
	CAdvancedWindow advanced;
	advanced.DoModal(this);
}

// Only the name and password come from the fields; the server and port are always the service's,
// whatever the edits show. An empty name or password shows message 20021 and leaves the window
// open.
void CLoginWnd::OnLogin()
{
	const CString userName = TextOf(m_pUserName);
	const CString password = TextOf(m_pPassword);
	const std::string server = BuildSettings::ServiceSipServerHost();
	const int port = ServicePort;
	if (userName.IsEmpty() || password.IsEmpty() || server.empty() || port <= 0) {
		CMessageBox box;
		box.m_strTitle = LoginText(20000);
		box.SetText(LoginText(20021));
		box.DoModal(nullptr);
		return;
	}

	UserInfo &user = theUser();
	user.UserName = WideToAnsi(userName);
	// A password that cannot be enciphered is not kept: the account is then incomplete and is asked for again.
	if (!Crypto::Encrypt(WideToAnsi(password), user.Password))
		user.Password.clear();
	// Only the text before the first ':' becomes ProxyServer, while SIPUri takes the whole host
	// text. For example, user 100 on host h gives "sip:100@h:5099".
	user.ProxyServer = server.substr(0, server.find(':'));
	user.ProxyPort = port;
	OptionsInfo &options = theOptions();
	options.NetworkInterface.clear();
	user.SIPUri = "sip:" + user.UserName + "@" + server + ":" + std::to_string(port);
	if (IsChecked(m_pAutoRun))
		AddAutoRun();
	else
		RemoveAutoRun();
	user.autoLogin = IsChecked(m_pAutoLogin) ? 1 : 0;
	// Signing in automatically needs the stored password, so it counts as remembering it.
	user.XMPPUserName = IsChecked(m_pRemember) || user.autoLogin == 1 ? "true" : "false";
	// Saved so that the next LoadAccountList preselects this account.
	options.LastLoginUri = user.SIPUri;
	EndDialog(IDOK);
}

void CLoginWnd::OnBtnClose()
{
	theDatabase().Close();
	EndDialog(IDCLOSE);
}

// Rebuilds the SIPUri from the typed name, the server edit and the port edit (5099 when empty). It
// deletes the User row with exactly that text and then clears the three fields. The combo entries
// and m_accounts are left as they were.
void CLoginWnd::DeleteTypedAccount()
{
	const CString typed = TextOf(m_pUserName);
	if (typed.IsEmpty())
		return;
	const CString portText = TextOf(m_pPort);
	const int port = portText.IsEmpty() ? ServicePort : DecimalValue(WideToAnsi(portText).c_str());
	const std::string uri =
	    "sip:" + WideToAnsi(typed) + "@" + WideToAnsi(TextOf(m_pServer)) + ":" + std::to_string(port);
	theDatabase().Exec(SqlFormat("delete from User where SIPUri = %Q", uri.c_str()));
	SetText(m_pUserName, CString());
	SetText(m_pServer, CString());
	SetText(m_pPort, CString());
}

// Tab movement is handled first and consumes the message. The Delete key with focus on the combo
// or its edit child deletes the typed account, and the message then still reaches
// CUIWnd::PreTranslateMessage.
BOOL CLoginWnd::PreTranslateMessage(MSG *pMsg)
{
	if (CAdvancedWindow::TabToNextWindow(pMsg))
		return TRUE;
	if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == WPARAM(VK_DELETE) && m_pUserName) {
		// The combo's edit field is part of the combo's own window here.
		CWnd *focus = CWnd::GetFocus();
		if (focus && (focus == m_pUserName || focus->GetParent() == m_pUserName))
			DeleteTypedAccount();
	}
	return CUIWnd::PreTranslateMessage(pMsg);
}
