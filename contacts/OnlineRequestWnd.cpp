/*
 * Asks the user whether to allow someone who wants to add them. SetRequest stores the requester
 * and subject before the window is created, OnCreate fills the group list from the Groups table
 * and sets the texts, and the two buttons end the dialog. Allow records the chosen group text for
 * GetGroupName, which otherwise answers the default group text.
 */
#include "contacts/OnlineRequestWnd.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinComboBox.h"
#include "win/MessageMap.h"

#include <strings.h>

namespace {

constexpr const wchar_t *kSection = L"ONLINE_WND";

struct CaptionText {
	UINT control;
	int key;
};

// Pairs of control and string key under the ONLINE_WND section, applied by ApplyLanguageTexts.
constexpr CaptionText kCaptions[] = {
    {COnlineRequestWnd::IDC_STA_TITLE, 34001},    {COnlineRequestWnd::IDC_STA_MESSAGEFROM, 34002},
    {COnlineRequestWnd::IDC_STA_ADDGROUP, 34003}, {COnlineRequestWnd::IDC_BTN_REJECT, 34005},
    {COnlineRequestWnd::IDC_BTN_ALLOW, 34004},
};

constexpr int kWantsToAddYou = 34000;

CString DefaultGroupText() { return theStrings().Get(L"CONTACTDETAILS_WND", 32000); }

} // namespace

BEGIN_MESSAGE_MAP(COnlineRequestWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_LBUTTONDOWN()
	ON_BN_CLICKED(IDC_BTN_ALLOW, OnAllow)
	ON_BN_CLICKED(IDC_BTN_REJECT, OnReject)
END_MESSAGE_MAP()

COnlineRequestWnd::COnlineRequestWnd() = default;
COnlineRequestWnd::~COnlineRequestWnd() = default;

void COnlineRequestWnd::SetRequest(const std::string &requester, const std::string &subject)
{
	m_strRequester = requester;
	m_strSubject = subject;
}

// Empty after Reject or when no combo was found; the default group text is then cached and
// returned.
CString COnlineRequestWnd::GetGroupName()
{
	if (m_strGroup.IsEmpty())
		m_strGroup = DefaultGroupText();
	return m_strGroup;
}

// Null when the control is missing or is not a CSkinComboBox, and every caller checks for that.
CSkinComboBox *COnlineRequestWnd::GroupBox() const { return dynamic_cast<CSkinComboBox *>(GetDlgItem(IDC_CMB_GROUP)); }

int COnlineRequestWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	CenterWindow();
	LoadGroups();
	if (CSkinComboBox *groups = GroupBox()) {
		// An empty Groups table still leaves one entry, the default group text, so selection 0
		// exists.
		if (groups->GetCount() == 0)
			groups->AddString(DefaultGroupText().GetString());
		groups->SetCurSel(0);
	}
	if (CWnd *info = GetDlgItem(IDC_STA_INFO))
		info->SetWindowText(AnsiToWide(m_strRequester) + L" " + theStrings().Get(kSection, kWantsToAddYou));
	if (CWnd *subject = GetDlgItem(IDC_STA_SUBJECT))
		subject->SetWindowText(AnsiToWide(m_strSubject));
	ApplyLanguageTexts();
	return 0;
}

void COnlineRequestWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
	// A press anywhere on the background drags the window, not only on its title band.
	if (!IsZoomed() && !IsIconic()) {
		CPoint screen = point;
		ClientToScreen(&screen);
		// Sending a caption press at the screen point starts the system's window-move loop.
		SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(WORD(short(screen.x)), WORD(short(screen.y))));
	}
	CUIWnd::OnLButtonDown(nFlags, point);
}

void COnlineRequestWnd::LoadGroups()
{
	std::string error;
	theDatabase().Exec("select * from Groups", &COnlineRequestWnd::OnGroupRow, this, error);
}

int COnlineRequestWnd::OnGroupRow(void *argument, int columns, char **values, char **names)
{
	auto *self = static_cast<COnlineRequestWnd *>(argument);
	CSkinComboBox *groups = self->GroupBox();
	for (int i = 0; groups && i < columns; ++i) {
		// Only non-empty GroupName cells are added, decoded from their stored form.
		if (!values[i] || !names[i] || strcasecmp(names[i], "GroupName") != 0 || !*values[i])
			continue;
		groups->AddString(AnsiToWide(TavUtility().Base64Decode(values[i])).GetString());
	}
	return 0;
}

void COnlineRequestWnd::ApplyLanguageTexts()
{
	for (const CaptionText &caption : kCaptions)
		if (CWnd *control = GetDlgItem(caption.control))
			control->SetWindowText(theStrings().Get(kSection, caption.key));
}

void COnlineRequestWnd::OnAllow()
{
	// The combo's text is read before EndDialog, while the control still exists.
	if (CSkinComboBox *groups = GroupBox())
		m_strGroup = groups->GetWindowTextString();
	EndDialog(IDOK);
}

void COnlineRequestWnd::OnReject() { EndDialog(IDCANCEL); }
