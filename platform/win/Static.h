// CStatic: a text label. With SS_NOTIFY a click tells the parent STN_CLICKED; without it the label lets mouse
// input through to the window beneath, as on Windows.
#pragma once

#include "win/Wnd.h"

class CStatic : public CWnd {
public:
	BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID = 0xFFFF);

protected:
	QWidget *CreateBackingWidget(QWidget *parent, const CREATESTRUCT &cs) override;
};
