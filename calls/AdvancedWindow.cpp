/*
 * Edits the account fields of theUser() in a modal window. OnCreate finds the skin's controls,
 * fills the transport list and the labels, and copies the user's values into the controls. OnBtnOK
 * copies them back, parsing the two numeric fields, and ends the dialog with IDOK. A control
 * pointer is null when the skin lacks that control or gives it another type, so every read and
 * write of a control goes through a null check.
 */
#include "calls/AdvancedWindow.h"

#include "core/DecimalText.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/UserInfo.h"
#include "localisation/LanguageStrings.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/SkinEdit.h"
#include "win/MessageMap.h"

namespace {

struct LabelText {
	UINT control;
	int key; // DLG_LOGIN
};
// Label controls and their keys in the DLG_LOGIN section; the title's key is also the window's own
// caption.
constexpr LabelText Labels[] = {
    {CAdvancedWindow::IDC_STA_TITLE, 20009},     {CAdvancedWindow::IDC_STATIC_LINE7, 20012},
    {CAdvancedWindow::IDC_STATIC_LINE8, 20013},  {CAdvancedWindow::IDC_STATIC_LINE9, 20014},
    {CAdvancedWindow::IDC_STATIC_LINE10, 20015}, {CAdvancedWindow::IDC_STATIC_LINE11, 20023},
    {CAdvancedWindow::IDC_STATIC_LINE12, 20016}, {CAdvancedWindow::IDC_STATIC_LINE13, 20017},
    {CAdvancedWindow::IDC_STATIC_LINE16, 20024}, {CAdvancedWindow::IDC_STATIC_LINE14, 20019},
};

// The transports in the order of their numbers.
constexpr const wchar_t *Transports[] = {L"UDP", L"TLS", L"TCP", L"PERS"};

CString Decimal(int value)
{
	CString text;
	text.Format(L"%d", value);
	return text;
}

// An absent field reads as an empty string.
std::string FieldText(const CWnd *field) { return field ? WideToAnsi(field->GetWindowTextString()) : std::string(); }

void SetField(CWnd *field, const CString &text)
{
	if (field)
		field->SetWindowText(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CAdvancedWindow, CUIWnd)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_OK, OnBtnOK)
END_MESSAGE_MAP()

CAdvancedWindow::CAdvancedWindow(CWnd *pParentWnd) : CUIWnd(pParentWnd) {}
CAdvancedWindow::~CAdvancedWindow() = default;

// Only a Tab key-down is taken, and only while the focus is in a window of the EDIT class. The
// focus goes to the next sibling in z-order, and true is returned even when there is none, so the
// key is used up either way.
bool CAdvancedWindow::TabToNextWindow(const MSG *pMsg)
{
	if (!pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != WPARAM(VK_TAB))
		return false;
	CWnd *focus = CWnd::GetFocus();
	if (!focus || focus->GetClassName().CompareNoCase(L"EDIT") != 0)
		return false;
	if (CWnd *next = focus->GetNextWindow(GW_HWNDNEXT))
		next->SetFocus();
	return true;
}

BOOL CAdvancedWindow::PreTranslateMessage(MSG *pMsg)
{
	if (TabToNextWindow(pMsg))
		return TRUE;
	return CUIWnd::PreTranslateMessage(pMsg);
}

int CAdvancedWindow::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	m_pDisplayName = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_DISPLAYNAME));
	m_pAuthName = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_AUTHNAME));
	m_pUserDomain = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_USERDOMAIN));
	m_pRegisterTime = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_REGISTERTIME));
	m_pTransport = dynamic_cast<CSkinComboBox *>(GetDlgItem(IDC_CMB_TRANSPORT));
	m_pStunServer = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_STUNSERVER));
	m_pStunPort = dynamic_cast<CSkinEdit *>(GetDlgItem(IDC_EDT_STUNPORT));
	m_pSrtp = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_CHECKBOX_SRTP));
	// The list is emptied before it is filled, so its item indexes match Transports and the number
	// stored in UserInfo::Transport.
	if (m_pTransport) {
		m_pTransport->ResetContent();
		for (const wchar_t *name : Transports)
			m_pTransport->AddString(name);
	}

	const LanguageStrings &strings = theStrings();
	SetWindowText(strings.Get(L"DLG_LOGIN", 20009));
	for (const LabelText &label : Labels)
		SetField(GetDlgItem(int(label.control)), strings.Get(L"DLG_LOGIN", label.key));

	UserInfo &user = theUser();
	// An out-of-range transport is corrected in theUser() itself, before any OK: a stored 7
	// becomes 0 (UDP) even if the window is then closed without OK.
	if (user.Transport < 0 || user.Transport > 3)
		user.Transport = 0;
	if (m_pTransport)
		m_pTransport->SetCurSel(user.Transport);
	SetField(m_pDisplayName, AnsiToWide(user.displayName));
	SetField(m_pAuthName, AnsiToWide(user.AuthName));
	SetField(m_pUserDomain, AnsiToWide(user.UserDomain));
	SetField(m_pRegisterTime, Decimal(user.RegVal));
	SetField(m_pStunServer, AnsiToWide(user.StunServer));
	SetField(m_pStunPort, Decimal(user.StunServerPort));
	if (m_pSrtp)
		m_pSrtp->SetCheck(user.Srtp ? BST_CHECKED : BST_UNCHECKED);
	return 0;
}

void CAdvancedWindow::OnBtnOK()
{
	UserInfo &user = theUser();
	user.displayName = FieldText(m_pDisplayName);
	user.AuthName = FieldText(m_pAuthName);
	user.UserDomain = FieldText(m_pUserDomain);
	user.RegVal = DecimalValue(FieldText(m_pRegisterTime).c_str());
	const int transport = m_pTransport ? m_pTransport->GetCurSel() : 0;
	// A list with nothing chosen keeps UDP, the number every reader accepts.
	user.Transport = transport >= 0 && transport <= 3 ? transport : 0;
	// Index 1 is TLS in Transports, so the Tls flag follows the chosen transport; picking TCP, for
	// example, clears it.
	user.Tls = user.Transport == 1;
	user.StunServer = FieldText(m_pStunServer);
	user.StunServerPort = DecimalValue(FieldText(m_pStunPort).c_str());
	user.Srtp = m_pSrtp && m_pSrtp->GetCheck() == BST_CHECKED;
	EndDialog(IDOK);
}
