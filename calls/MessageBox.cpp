/*
 * Builds the skinned message box's title and text labels from values set before the run, and ends
 * the run with IDOK on OK.
 */
#include "calls/MessageBox.h"

#include "uikit/SkinStatic.h"
#include "win/MessageMap.h"

BEGIN_MESSAGE_MAP(CMessageBox, CUIWnd)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_OK, OnOK)
END_MESSAGE_MAP()

CMessageBox::CMessageBox() = default;
CMessageBox::~CMessageBox() = default;

int CMessageBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	// dynamic_cast yields null for a missing control or one that is not a CSkinStatic; that label
	// is then left unset.
	m_pTitle = dynamic_cast<CSkinStatic *>(GetDlgItem(IDC_STA_TITLE));
	m_pText = dynamic_cast<CSkinStatic *>(GetDlgItem(IDC_STA_TEXT));
	if (m_pText)
		m_pText->SetWindowText(m_strText);
	if (m_pTitle)
		m_pTitle->SetWindowText(m_strTitle);
	SetWindowText(m_strTitle);
	return 0;
}

void CMessageBox::OnOK() { EndDialog(IDOK); }
