// COnlineRequestWnd: asks the user whether someone may watch the user's presence. The subscription request
// handler builds it on its stack, gives it who asks and the subject, runs it modally and, after Allow, reads the
// group the new contact goes into (picked from the stored groups or typed).
//
// The run ends with IDOK (Allow), IDCANCEL (Reject) or IDC_BTN_CLOSE (the close box); only IDOK allows.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

#include <string>

class CSkinComboBox;

class COnlineRequestWnd : public CUIWnd {
public:
	using enum SkinIds::Id;

	COnlineRequestWnd();
	~COnlineRequestWnd() override;
	void InitWindowID() override { m_nID = IDW_ONLINEREQUEST; }

	// requester: "name<sip:uri>"; both texts ANSI, read when the window is created.
	void SetRequest(const std::string &requester, const std::string &subject);
	// The group chosen with Allow; the default group's label when none was given.
	CString GetGroupName();

	// Row callback of the group query (argument: this window).
	static int OnGroupRow(void *argument, int columns, char **values, char **names);

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
	afx_msg void OnAllow();
	afx_msg void OnReject();
	DECLARE_MESSAGE_MAP()

private:
	void LoadGroups();
	void ApplyLanguageTexts();
	CSkinComboBox *GroupBox() const;

	std::string m_strRequester;
	std::string m_strSubject;
	CString m_strGroup;
};
