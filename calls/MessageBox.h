// CMessageBox: the program's own message box, drawn from the skin: a title line, one text and OK.
//
// Built on the caller's stack: construct, set m_strTitle and the text, DoModal(nullptr), discard. Title and text
// are read once, when the window is created. The run ends with IDOK after OK and with IDC_BTN_1 after
// the title bar's close box.
#pragma once

#include "orvane/SkinIds.h"
#include "uikit/UIWnd.h"

class CSkinStatic;

class CMessageBox : public CUIWnd {
public:
	// The window and control ids of the skin.
	using enum SkinIds::Id;

	CMessageBox();
	~CMessageBox() override;

	void InitWindowID() override { m_nID = IDW_MESSAGEWINDOW1; }
	void SetText(const CString &text) { m_strText = text; }
	const CString &GetText() const { return m_strText; }

	// The title line's text; callers assign it before the run.
	CString m_strTitle;

	void OnOK() override;

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	DECLARE_MESSAGE_MAP()

private:
	CSkinStatic *m_pTitle = nullptr;
	CSkinStatic *m_pText = nullptr;
	CString m_strText;
};
