// CLoginWnd: the modal window in which the user picks a saved account or types a new one and signs in.
//
// Run it with DoModal(). IDOK means theUser() holds the account to store (CBrindleApp::SaveAccount) and sign in
// with; IDCLOSE (the close button, which also closes the database connection) or any other result means the
// user gave up. The SIP server is always the service's (BuildSettings::SipServerHost, port 5099).
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

#include <vector>

class CSkinButton;
class CSkinComboBox;
class CSkinEdit;

class CLoginWnd : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;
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
