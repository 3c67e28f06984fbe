/*
 * Carries the dial pop-up's buttons to the main window. Dial reads the number field and asks the
 * main window to dial. Hang-up disables its button and asks the main window to hang up. Close only
 * hides the window. The hang-up button's enabled state follows whether the last dial was placed.
 */
#include "calls/ToolbarWnd.h"

#include "calls/MainFrame.h"
#include "win/MessageMap.h"

BEGIN_MESSAGE_MAP(ToolbarWnd, CUIWnd)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_TOOL_DIAL, OnDial)
	ON_BN_CLICKED(IDC_BTN_TOOL_HANGUP, OnHangUp)
	ON_BN_CLICKED(IDC_BTN_TOOL_CLOSE, OnBtnClose)
END_MESSAGE_MAP()

ToolbarWnd::ToolbarWnd(CMainFrame *mainFrame) : m_pMainFrame(mainFrame) {}

// Destroys the window if it still exists, so the handle does not outlive the object.
ToolbarWnd::~ToolbarWnd()
{
	if (m_hWnd)
		DestroyWindow();
}

int ToolbarWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	// Nothing to hang up before the pop-up has dialled.
	EnableHangUp(false);
	return 0;
}

void ToolbarWnd::EnableHangUp(bool enable)
{
	if (CWnd *button = GetDlgItem(IDC_BTN_TOOL_HANGUP))
		button->EnableWindow(enable ? TRUE : FALSE);
}

bool ToolbarWnd::IsHangUpEnabled() const
{
	CWnd *button = GetDlgItem(IDC_BTN_TOOL_HANGUP);
	return button && button->IsWindowEnabled();
}

void ToolbarWnd::SetNumber(const CString &number)
{
	if (CWnd *field = GetDlgItem(IDC_EDT_TOOL_NUMBER))
		field->SetWindowText(number);
}

CString ToolbarWnd::GetNumber() const
{
	CWnd *field = GetDlgItem(IDC_EDT_TOOL_NUMBER);
	return field ? field->GetWindowTextString() : CString();
}

void ToolbarWnd::Dial()
{
	const CString number = GetNumber();
	// An empty field or a missing main window leaves the hang-up button as it was.
	if (number.IsEmpty() || !m_pMainFrame)
		return;
	EnableHangUp(m_pMainFrame->DialNumber(number));
}

void ToolbarWnd::OnDial() { Dial(); }

void ToolbarWnd::OnHangUp()
{
	EnableHangUp(false);
	if (m_pMainFrame)
		m_pMainFrame->HangUp();
}

void ToolbarWnd::OnBtnClose() { ShowWindow(SW_HIDE); }
