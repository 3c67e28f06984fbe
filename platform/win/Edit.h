// CEdit: a single-line edit box (or multi-line with ES_MULTILINE). Every change of its text, typed or set,
// tells the parent EN_CHANGE.
#pragma once

#include "win/Wnd.h"

class CEdit : public CWnd {
public:
	BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
	void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
	void GetSel(int &nStartChar, int &nEndChar) const;
	void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
	void SetReadOnly(BOOL bReadOnly = TRUE);
	void LimitText(int nChars = 0);
	// As ES_NUMBER set on a created edit: only digits can be typed or pasted from now on (text set by the
	// program is taken as it is).
	void SetDigitsOnly(BOOL bDigitsOnly = TRUE);

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
};
