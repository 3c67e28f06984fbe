// CTaskWndMgr: switches the pages of a window. Each page is a CUIWnd registered under a key; it is created
// the first time it is shown, as a child of the parent in the page rectangle, and stays created (hidden) until
// the parent goes.
#pragma once

#include "uikit/UIWnd.h"

#include <map>

class CTaskWndMgr {
public:
	// notifyId and noRadioCheck are accepted as the program passes them: pages are switched without
	// notifications and without radio buttons.
	explicit CTaskWndMgr(UINT notifyId = 0, BOOL noRadioCheck = TRUE);

	void SetParent(CWnd *pParent);
	void SetTaskWndRect(const RECT &rect);
	CRect GetTaskWndRect() const { return m_rect; }
	// The page for key (not created yet); false when the key is taken or the page is null.
	BOOL AddTaskWindow(int key, CUIWnd *pWnd, UINT nSkinWindowID, LPCTSTR title, DWORD dwStyle);
	// Shows the page of key (creating it on its first switch), gives it the focus when bFocus, and hides the
	// page shown before. False for an unknown key or a failed creation.
	BOOL SwitchTo(int key, BOOL bFocus = TRUE);
	CUIWnd *GetTaskWindow(int key) const;
	int GetCurrentKey() const { return m_current; }

private:
	struct Page {
		CUIWnd *window = nullptr;
		UINT skinWindowId = 0;
		CString title;
		DWORD style = 0;
	};
	CWnd *m_parent = nullptr;
	CRect m_rect;
	std::map<int, Page> m_pages;
	int m_current = -1;
};
