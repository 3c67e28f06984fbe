// CSettingDlg: the modal settings window: a tree of the seven page names on the left, one page at a time in the
// client area.
//
// A page is created the first time it is shown (the general page while the window is created). OK saves every
// page that was shown, in page order, and ends the run with 1; Cancel and Close save nothing and end it with 1
// too, so the caller re-applies the stored options after each of them. Escape and the system close end it
// with IDCANCEL (2): nothing saved, nothing to re-apply. Every way out first lets the pages stop what they run
// live (OnSettingsClosing).
//
// A page is one row of the page table in SettingDlg.cpp; a row without a page class yet keeps its tree item,
// and choosing it shows an empty client area.
#pragma once

#include "orvane/SkinIds.h"
#include "settings/SettingPage.h"
#include "uikit/TaskWndMgr.h"

#include <array>
#include <memory>

class CSkinTreeCtrl;
struct NMHDR;

class CSettingDlg : public CUIWnd {
public:
	using enum SkinIds::Id;
	static constexpr int PageCount = 7;
	// The end code of OK, Cancel and Close.
	static constexpr int ClosedCode = 1;
	// The identifier the page switcher's notifications would carry; this window needs none of them.
	static constexpr UINT PageSwitchNotifyId = 18;
	static constexpr DWORD PageStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
	static constexpr UINT PageTreeIndent = 8;

	CSettingDlg();
	~CSettingDlg() override;

	void InitWindowID() override { m_nID = IDW_SETTING; }

	// The page of a key (0 to PageCount-1); null for a key without a page.
	CSettingPage *GetPage(int key) const;
	// The key of the page shown; -1 when none is.
	int GetShownKey() const;
	// Saves the pages in page order (those never shown store nothing); false when a shown page did not store
	// its columns. The pages after a failed one are still saved.
	bool SaveShownPages();
	// One message with every value the pages did not take at the last save; none when they took all.
	void ShowRefusedValues();
	// The result of the last SaveShownPages (true before any).
	bool PagesSaved() const { return m_pagesSaved; }

protected:
	afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
	afx_msg void OnSelChangedPageTree(NMHDR *pNMHDR, LRESULT *pResult);
	// IDC_BTN_OK (and IDOK): saves the shown pages, ends the run with 1.
	void OnOK() override;
	// IDC_BTN_CANCEL and IDC_BTN_CLOSE: saves nothing, ends the run with 1.
	afx_msg void OnBtnCancel();
	// The framework's own end of the run (Escape, the system close): saves nothing, ends it with IDCANCEL.
	void OnCancel() override;
	// Lets every page stop what it runs live; each way out of the window calls it once.
	virtual void StopPageActivity();
	DECLARE_MESSAGE_MAP()

private:
	void FindPageTree();
	void FillPageTree();
	void SetCaptions();
	void ShowPage(int key);

	CSkinTreeCtrl *m_pPageTree = nullptr;
	CTaskWndMgr m_pageSwitcher;
	std::array<std::unique_ptr<CSettingPage>, PageCount> m_pages;
	int m_shownKey = -1;
	bool m_pagesSaved = true;
};
