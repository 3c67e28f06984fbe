/*
 * Fills the update notice when its window is created: first the two version fields, then every
 * caption from the DLG_UPDATE strings. The website button opens the help page with this window as
 * its owner.
 */
#include "calls/UpdateWnd.h"

#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "win/MessageMap.h"

#include <string>

namespace {

struct Caption {
	UINT control;
	int key; // DLG_UPDATE
};
// Pairs each control with its DLG_UPDATE key; SetText skips any control the skin lacks.
constexpr Caption kCaptions[] = {
    {CUpdateWnd::IDC_STA_TITLE, 26000}, {CUpdateWnd::IDC_STA_LINE1, 26001},    {CUpdateWnd::IDC_STA_LINE2, 26002},
    {CUpdateWnd::IDC_STA_LINE3, 26003}, {CUpdateWnd::IDC_BTN_WEBSITE1, 26004}, {CUpdateWnd::IDC_BTN_OK, 26005},
};

void SetText(CWnd *control, const CString &text)
{
	if (control)
		control->SetWindowText(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CUpdateWnd, CUIWnd)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_WEBSITE1, OnBtnWebsite)
END_MESSAGE_MAP()

CUpdateWnd::CUpdateWnd() = default;
CUpdateWnd::~CUpdateWnd() = default;

int CUpdateWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	SetText(GetDlgItem(IDC_STA_OLDVERSION), AnsiToWide(std::string(kBuildVersion)));
	SetText(GetDlgItem(IDC_STA_NEWVERSION), m_strNewVersion);
	SetCaptions();
	return 0;
}

void CUpdateWnd::SetCaptions()
{
	// The title key also names the window itself, so the title bar and the title text match.
	SetWindowText(theStrings().Get(L"DLG_UPDATE", 26000));
	for (const Caption &caption : kCaptions)
		SetText(GetDlgItem(int(caption.control)), theStrings().Get(L"DLG_UPDATE", caption.key));
}

void CUpdateWnd::OnBtnWebsite() { CMainFrame::OpenHelpPage(m_hWnd); }
