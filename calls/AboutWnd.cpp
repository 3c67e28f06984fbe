/*
 * Fills the about window with texts in the chosen language when it is created, puts the web page
 * address from the build settings on the link button, and opens that address through the shell on
 * each click of the button.
 */
#include "calls/AboutWnd.h"

#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "win/MessageMap.h"
#include "win/Shell.h"

namespace {

struct Caption {
	UINT control;
	const wchar_t *section;
	int key;
};
// Each entry sets one control's text from a section and key of the language strings; the OK
// button's text comes from the DLG_AUDIOCODEC section.
constexpr Caption kCaptions[] = {
    {AboutWnd::IDC_STA_TITLE, L"DLG_ABOUT", 21000},   {AboutWnd::IDC_STA_LINE1, L"DLG_ABOUT", 21001},
    {AboutWnd::IDC_STA_LINE2, L"DLG_ABOUT", 21002},   {AboutWnd::IDC_STA_LINE3, L"DLG_ABOUT", 21003},
    {AboutWnd::IDC_BTN_OK, L"DLG_AUDIOCODEC", 22009},
};

} // namespace

BEGIN_MESSAGE_MAP(AboutWnd, CUIWnd)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_URL, OnBtnUrl)
END_MESSAGE_MAP()

AboutWnd::AboutWnd() = default;
AboutWnd::~AboutWnd() = default;

int AboutWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	SetCaptions();
	if (CWnd *link = GetDlgItem(IDC_BTN_URL))
		link->SetWindowText(AnsiToWide(BuildSettings::WebPage));
	return 0;
}

void AboutWnd::SetCaptions()
{
	SetWindowText(theStrings().Get(L"DLG_ABOUT", 21000));
	for (const Caption &caption : kCaptions) {
		if (CWnd *control = GetDlgItem(int(caption.control)))
			control->SetWindowText(theStrings().Get(caption.section, caption.key));
	}
}

void AboutWnd::OnBtnUrl() { ShellExecuteA(m_hWnd, "OPEN", BuildSettings::WebPage, nullptr, nullptr, SW_SHOWNORMAL); }
