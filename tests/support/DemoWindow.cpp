/*
 * The message map sends creation, timer, key and control notifications to handlers that only count
 * or record them, so tests can drive the window and read its counters.
 */
#include "support/DemoWindow.h"

BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
	ON_WM_CREATE()
	ON_WM_TIMER()
	ON_WM_KEYDOWN()
	ON_BN_CLICKED(IDC_APPLY, OnApply)
	ON_EN_CHANGE(IDC_NUMBER, OnNumberChange)
	ON_CBN_SELCHANGE(IDC_CHOICE, OnChoice)
END_MESSAGE_MAP()

BOOL CDemoWnd::CreateDemo(int x, int y)
{
	// A 320 by 160 pop-up with no parent, placed at x, y.
	return CreateEx(0, L"OrvaneDemo", L"Demo", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(x, y, x + 320, y + 160),
	                nullptr, 0);
}

int CDemoWnd::OnCreate(LPCREATESTRUCT)
{
	// Returning -1 from OnCreate fails the window's creation, so any child that cannot be made
	// stops it.
	if (!m_number.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(10, 10, 200, 34), this, IDC_NUMBER))
		return -1;
	if (!m_choice.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 44, 200, 70), this, IDC_CHOICE))
		return -1;
	m_choice.AddString(L"Available");
	m_choice.AddString(L"Busy");
	m_choice.SetCurSel(0);
	if (!m_apply.Create(L"Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(210, 10, 310, 40), this, IDC_APPLY))
		return -1;
	if (!m_status.Create(L"Ready", WS_CHILD | WS_VISIBLE, CRect(10, 110, 310, 140), this, IDC_STATUS))
		return -1;
	return 0;
}

void CDemoWnd::OnTimer(UINT_PTR nIDEvent)
{
	// Only the IDT_TICK timer is counted; other timer ids are ignored.
	if (nIDEvent == IDT_TICK)
		++m_ticks;
}

void CDemoWnd::OnKeyDown(UINT nChar, UINT, UINT) { m_keys.push_back(nChar); }

void CDemoWnd::OnApply()
{
	++m_applies;
	CString text;
	// Apply copies the edit's current text into the status label.
	m_number.GetWindowText(text);
	m_status.SetWindowText(text);
}

void CDemoWnd::OnNumberChange() { ++m_editChanges; }
void CDemoWnd::OnChoice() { ++m_choiceChanges; }
