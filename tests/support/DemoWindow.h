// A small window built with message maps, for tests only: a caption, a number edit, a combo box, a button and
// a status label. The button copies the edit's text into the label; the combo's choice and every edit change
// are counted; a timer ticks while started; keys are recorded.
#pragma once

#include "win/Button.h"
#include "win/ComboBox.h"
#include "win/Edit.h"
#include "win/Static.h"
#include "win/Wnd.h"

#include <vector>

class CDemoWnd : public CWnd {
public:
	enum : UINT { IDC_NUMBER = 101, IDC_CHOICE = 102, IDC_APPLY = 103, IDC_STATUS = 104, IDT_TICK = 7 };

	BOOL CreateDemo(int x = 0, int y = 0);

	CEdit m_number;
	CComboBox m_choice;
	CButton m_apply;
	CStatic m_status;

	int m_editChanges = 0;
	int m_choiceChanges = 0;
	int m_applies = 0;
	int m_ticks = 0;
	std::vector<UINT> m_keys;

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
	afx_msg void OnApply();
	afx_msg void OnNumberChange();
	afx_msg void OnChoice();
	DECLARE_MESSAGE_MAP()
};
