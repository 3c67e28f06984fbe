#include "settings/SettingDlg.h"

#include "calls/MessageBox.h"
#include "core/ProgramObjects.h"
#include "localisation/LanguageStrings.h"
#include "settings/SettingPage1.h"
#include "settings/SettingPage2.h"
#include "settings/SettingPage3.h"
#include "settings/SettingPage4.h"
#include "settings/SettingPage5.h"
#include "settings/SettingPage6.h"
#include "settings/SettingPage7.h"
#include "uikit/SkinTreeCtrl.h"
#include "win/MessageMap.h"

namespace {

// One row per page, in page order; the key is the row's place. make is null for a page not in the program yet.
struct PageRow {
	const wchar_t *section; // the tree item's text
	int textKey;
	UINT skinWindow;
	std::unique_ptr<CSettingPage> (*make)();
};

template <class Page> std::unique_ptr<CSettingPage> Make() { return std::make_unique<Page>(); }

constexpr PageRow kPages[CSettingDlg::PageCount] = {
    {L"DLG_OPTIONS", 27043, CSettingDlg::IDW_SETTING_PAGE1, &Make<CSettingPage1>}, // general
    {L"PAGE_WND", 40048, CSettingDlg::IDW_SETTING_PAGE2, &Make<CSettingPage2>},    // devices
    {L"DLG_OPTIONS", 27044, CSettingDlg::IDW_SETTING_PAGE3, &Make<CSettingPage3>}, // audio codecs
    {L"DLG_OPTIONS", 27045, CSettingDlg::IDW_SETTING_PAGE4, &Make<CSettingPage4>}, // video codecs
    {L"DLG_OPTIONS", 27051, CSettingDlg::IDW_SETTING_PAGE5, &Make<CSettingPage5>}, // quality of service
    {L"PAGE_WND", 40049, CSettingDlg::IDW_SETTING_PAGE6, &Make<CSettingPage6>},    // audio processing and video quality
    {L"DLG_OPTIONS", 27048, CSettingDlg::IDW_SETTING_PAGE7, &Make<CSettingPage7>}, // network and forwarding
};

struct Caption {
	UINT control;
	const wchar_t *section;
	int key;
};
constexpr Caption kCaptions[] = {
    {CSettingDlg::IDC_STA_TITLE, L"MENU_MAIN", 12001},
    {CSettingDlg::IDC_BTN_OK, L"DLG_UPDATE", 26005},
    {CSettingDlg::IDC_BTN_CANCEL, L"DLG_AUDIOSETUP", 24010},
};
constexpr Caption kWindowTitle = {0, L"MENU_MAIN", 12001};
// The title of every message box of the program (DLG_LOGIN).
constexpr int kMessageTitleKey = 20000;

} // namespace

BEGIN_MESSAGE_MAP(CSettingDlg, CUIWnd)
	ON_WM_CREATE()
	ON_NOTIFY(TVN_SELCHANGEDW, IDC_TREECTRL_CONTROLS, OnSelChangedPageTree)
	ON_BN_CLICKED(IDC_BTN_OK, OnOK)
	ON_BN_CLICKED(IDC_BTN_CANCEL, OnBtnCancel)
	ON_BN_CLICKED(IDC_BTN_CLOSE, OnBtnCancel)
END_MESSAGE_MAP()

CSettingDlg::CSettingDlg() : m_pageSwitcher(PageSwitchNotifyId, TRUE)
{
	for (int key = 0; key < PageCount; ++key)
		if (kPages[key].make)
			m_pages[size_t(key)] = kPages[key].make();
}

CSettingDlg::~CSettingDlg()
{
	// The page windows go with this one, before their objects do.
	if (m_hWnd)
		DestroyWindow();
	for (int key = PageCount - 1; key >= 0; --key)
		m_pages[size_t(key)].reset();
}

CSettingPage *CSettingDlg::GetPage(int key) const
{
	return key >= 0 && key < PageCount ? m_pages[size_t(key)].get() : nullptr;
}

int CSettingDlg::GetShownKey() const { return m_shownKey; }

int CSettingDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	FindPageTree();
	m_pageSwitcher.SetParent(this);
	m_pageSwitcher.SetTaskWndRect(GetClientAreaRect());
	for (int key = 0; key < PageCount; ++key)
		if (CSettingPage *page = GetPage(key))
			m_pageSwitcher.AddTaskWindow(key, page, kPages[key].skinWindow, nullptr, PageStyle);
	FillPageTree();
	SetCaptions();
	return 0;
}

void CSettingDlg::FindPageTree() { m_pPageTree = dynamic_cast<CSkinTreeCtrl *>(GetDlgItem(IDC_TREECTRL_CONTROLS)); }

void CSettingDlg::FillPageTree()
{
	if (!m_pPageTree) {
		// Without the tree the general page is still there to edit.
		ShowPage(0);
		return;
	}
	// The page names have no children: no room is kept for expand buttons, so the longer names fit.
	m_pPageTree->SetIndent(PageTreeIndent);
	for (int key = 0; key < PageCount; ++key) {
		const PageRow &row = kPages[key];
		HTREEITEM item = m_pPageTree->InsertItem(theStrings().Get(row.section, row.textKey), TVI_ROOT, TVI_LAST);
		m_pPageTree->SetItemData(item, DWORD_PTR(key));
		// Selecting the first item before the others exist shows (and so creates) the general page now.
		if (key == 0)
			m_pPageTree->SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(reinterpret_cast<std::uintptr_t>(item)));
	}
}

void CSettingDlg::SetCaptions()
{
	SetWindowText(theStrings().Get(kWindowTitle.section, kWindowTitle.key));
	for (const Caption &caption : kCaptions)
		if (CWnd *control = GetDlgItem(int(caption.control)))
			control->SetWindowText(theStrings().Get(caption.section, caption.key));
}

void CSettingDlg::OnSelChangedPageTree(NMHDR *pNMHDR, LRESULT *pResult)
{
	*pResult = 0;
	const auto *change = reinterpret_cast<const NMTREEVIEWW *>(pNMHDR);
	if (!change->itemNew.hItem)
		return;
	const DWORD_PTR key = m_pPageTree ? m_pPageTree->GetItemData(change->itemNew.hItem) : change->itemNew.lParam;
	if (key < DWORD_PTR(PageCount))
		ShowPage(int(key));
}

void CSettingDlg::ShowPage(int key)
{
	if (GetPage(key) && m_pageSwitcher.SwitchTo(key, TRUE)) {
		m_shownKey = key;
		return;
	}
	// A page the program does not have (or one that could not be made) leaves the client area empty.
	if (CSettingPage *shown = GetPage(m_shownKey); shown && shown->GetSafeHwnd())
		shown->ShowWindow(SW_HIDE);
	m_shownKey = -1;
}

bool CSettingDlg::SaveShownPages()
{
	bool saved = true;
	for (const std::unique_ptr<CSettingPage> &page : m_pages)
		if (page && !page->SaveOptions())
			saved = false;
	m_pagesSaved = saved;
	return saved;
}

void CSettingDlg::OnOK()
{
	// A failed save shows nothing: the values stay in OptionsInfo, and the next OK writes them again.
	SaveShownPages();
	StopPageActivity();
	ShowRefusedValues();
	EndDialog(ClosedCode);
}

void CSettingDlg::ShowRefusedValues()
{
	CString text;
	for (const std::unique_ptr<CSettingPage> &page : m_pages)
		if (page)
			for (const CString &line : page->TakeRefusedValues())
				text += (text.IsEmpty() ? L"" : L"\n") + line;
	if (text.IsEmpty())
		return;
	CMessageBox box;
	box.m_strTitle = theStrings().Get(L"DLG_LOGIN", kMessageTitleKey);
	box.SetText(text);
	box.DoModal(nullptr);
}

void CSettingDlg::OnBtnCancel()
{
	StopPageActivity();
	EndDialog(ClosedCode);
}

void CSettingDlg::OnCancel()
{
	StopPageActivity();
	CUIWnd::OnCancel();
}

void CSettingDlg::StopPageActivity()
{
	for (const std::unique_ptr<CSettingPage> &page : m_pages)
		if (page)
			page->OnSettingsClosing();
}
