// CComboBox: a drop-down list (CBS_DROPDOWNLIST) or a drop-down with an edit field (CBS_DROPDOWN). A choice
// made by the user tells the parent CBN_SELCHANGE (SetCurSel does not); opening the list tells it CBN_DROPDOWN
// first; typing in the edit field tells it CBN_EDITCHANGE.
#pragma once

#include "win/Wnd.h"

class CComboBox : public CWnd {
public:
	BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
	int AddString(LPCTSTR lpszString);
	int InsertString(int nIndex, LPCTSTR lpszString);
	int DeleteString(UINT nIndex);
	void ResetContent();
	int GetCount() const;
	int GetCurSel() const;
	int SetCurSel(int nSelect);
	int GetLBText(int nIndex, CString &rString) const;
	int GetLBTextLen(int nIndex) const;
	int FindString(int nStartAfter, LPCTSTR lpszString) const;
	DWORD_PTR GetItemData(int nIndex) const;
	int SetItemData(int nIndex, DWORD_PTR dwItemData);
	void ShowDropDown(BOOL bShowIt = TRUE);

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
};
