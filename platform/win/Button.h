// CButton: a push button, check box or radio button (by its BS_ style). A click tells the parent BN_CLICKED.
#pragma once

#include "win/Wnd.h"

class CButton : public CWnd {
public:
	BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
	int GetCheck() const;
	void SetCheck(int nCheck);

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
};
