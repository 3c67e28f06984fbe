// CAdvancedWindow: the modal window of the account fields the login window does not show (display name,
// authorisation name, user domain, registration interval, transport, STUN server and port, SRTP). It edits
// theUser() in memory; OK stores the fields there, the close box leaves them as they were.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

class CSkinButton;
class CSkinComboBox;
class CSkinEdit;

class CAdvancedWindow : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;

	explicit CAdvancedWindow(CWnd *pParentWnd = nullptr);
	~CAdvancedWindow() override;

	void InitWindowID() override { m_nID = IDW_ADVANCEDWINDOW; }
	BOOL PreTranslateMessage(MSG *pMsg) override;

	// Tab in an edit box moves the focus to the next window in z-order; true when it did (the key is used up,
	// so Qt does not move the focus a second time). The login window and the contact editor share it.
	static bool TabToNextWindow(const MSG *pMsg);

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnBtnOK();
	DECLARE_MESSAGE_MAP()

private:
	CSkinEdit *m_pDisplayName = nullptr;
	CSkinEdit *m_pAuthName = nullptr;
	CSkinEdit *m_pUserDomain = nullptr;
	CSkinEdit *m_pRegisterTime = nullptr;
	CSkinComboBox *m_pTransport = nullptr;
	CSkinEdit *m_pStunServer = nullptr;
	CSkinEdit *m_pStunPort = nullptr;
	CSkinButton *m_pSrtp = nullptr;
};
