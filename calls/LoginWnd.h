// CLoginWnd: the modal window in which the user picks a saved account or types a new one and signs in.
//
// Run it with DoModal(). IDOK means theUser() holds the account to store (CBrindleApp::SaveAccount) and sign in
// with; IDCLOSE (the close button, which also closes the database connection) or any other result means the
// user gave up. The SIP server is always the service's (BuildSettings::SipServerHost, port 5099).
#pragma once

#include "uikit/UIWnd.h"

#include <vector>

class CSkinButton;
class CSkinComboBox;
class CSkinEdit;

class CLoginWnd : public CUIWnd {
public:
	enum : UINT {
		IDW_LOGINWINDOW = 1100,
		IDC_CMB_USERNAME = 1101,
		IDC_EDT_PASSWORD = 1102,
		IDC_EDT_SIPSERVER = 1103,
		IDC_EDT_SIPSERVERPORT = 1104,
		IDC_CHECK_AUTOLOGIN = 1105,
		IDC_CHECK_AUTORUN = 1106,
		IDC_BTN_ADVANCED = 1107,
		IDC_BTN_LOGIN = 1108,
		IDC_CHK_REMEMBER = 1115,
		IDC_BTN_CLOSE = 1002,
	};
	static constexpr int ServicePort = 5099;
	// The account list holds at most this many accounts; rows past it are not listed.
	static constexpr size_t MaxAccounts = 500;

	CLoginWnd();
	~CLoginWnd() override;

	void InitWindowID() override { m_nID = IDW_LOGINWINDOW; }
	BOOL PreTranslateMessage(MSG *pMsg) override;

	// The SIPUri of each combo entry, in the combo's order.
	const std::vector<CString> &AccountList() const { return m_accounts; }

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnAdvanced();
	afx_msg void OnLogin();
	afx_msg void OnBtnClose();
	afx_msg void OnSelectAccount();
	DECLARE_MESSAGE_MAP()

private:
	void LoadAccountList();
	static int OnAccountRow(void *window, int columns, char **values, char **names);
	void DeleteTypedAccount();

	CSkinComboBox *m_pUserName = nullptr;
	CSkinEdit *m_pPassword = nullptr;
	CSkinEdit *m_pServer = nullptr;
	CSkinEdit *m_pPort = nullptr;
	CSkinButton *m_pAutoLogin = nullptr;
	CSkinButton *m_pAutoRun = nullptr;
	CSkinButton *m_pRemember = nullptr;
	std::vector<CString> m_accounts;
};
