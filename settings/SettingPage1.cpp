#include "settings/SettingPage1.h"

#include "core/DecimalText.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/SystemHelpers.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "settings/SipUrlProtocol.h"
#include "win/Button.h"
#include "win/Dialogs.h"
#include "win/MessageMap.h"
#include "win/Shell.h"

namespace {

struct Caption {
	UINT control;
	int key; // PAGE_WND
};
constexpr Caption kCaptions[] = {
    {CSettingPage1::IDC_STA_LINE1, 40000},      {CSettingPage1::IDC_STA_LINE2, 40001},
    {CSettingPage1::IDC_STA_LINE3, 40002},      {CSettingPage1::IDC_STA_LINE4, 40003},
    {CSettingPage1::IDC_STA_LINE5, 40004},      {CSettingPage1::IDC_STA_LINE6, 40005},
    {CSettingPage1::IDC_STA_LINE7, 40006},      {CSettingPage1::IDC_STA_LINE8, 40007},
    {CSettingPage1::IDC_STA_LINE9, 40050},      {CSettingPage1::IDC_STA_LINE10, 40051},
    {CSettingPage1::IDC_STA_LINE11, 40052},     {CSettingPage1::IDC_STA_LINE12, 40053},
    {CSettingPage1::IDC_STA_LINE13, 40054},     {CSettingPage1::IDC_BTN_BROSWE, 40008},
    {CSettingPage1::IDC_BTN_OPENFOLDER, 40009},
};

// The check boxes that mirror one flag of the options each.
struct FlagBox {
	UINT control;
	bool OptionsInfo::*flag;
};
constexpr FlagBox kFlagBoxes[] = {
    {CSettingPage1::IDC_CHK_DEFAULTSOFTPHONE, &OptionsInfo::defaultSoftphone},
    {CSettingPage1::IDC_CHK_UPDATE, &OptionsInfo::AutoUpgrade},
    {CSettingPage1::IDC_CHK_IDLE, &OptionsInfo::displayIdle},
    {CSettingPage1::IDC_CHK_TIMESTAMP, &OptionsInfo::showTimeStamp},
    {CSettingPage1::IDC_CHK_CALLIMMEDIATE, &OptionsInfo::callImmediately},
    {CSettingPage1::IDC_CHK_AUTOSENDVIDEO, &OptionsInfo::AutoSendVideo},
    {CSettingPage1::IDC_CHK_CLIPBOARD, &OptionsInfo::MonitorClip},
};

constexpr int kBrowseTitleKey = 27030; // DLG_OPTIONS

CString Decimal(int value)
{
	CString text;
	text.Format(L"%d", value);
	return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CSettingPage1, CSettingPage)
	ON_WM_CREATE()
	ON_BN_CLICKED(IDC_BTN_BROSWE, OnBrowse)
	ON_BN_CLICKED(IDC_BTN_OPENFOLDER, OnOpenFolder)
END_MESSAGE_MAP()

CSettingPage1::CSettingPage1() = default;
CSettingPage1::~CSettingPage1() = default;

int CSettingPage1::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	SetCaptions();
	LoadValues();
	SetCreated();
	return 0;
}

void CSettingPage1::SetCaptions()
{
	for (const Caption &caption : kCaptions)
		SetText(caption.control, theStrings().Get(L"PAGE_WND", caption.key));
}

void CSettingPage1::LoadValues()
{
	const OptionsInfo &options = theOptions();
	for (const FlagBox &box : kFlagBoxes)
		SetCheck(box.control, options.*box.flag);
	SetCheck(IDC_CHK_RUNWINDOWS, IsAutoRunEnabled());
	SetText(IDC_EDT_CLIP_MIN, Decimal(options.ClipMin));
	SetText(IDC_EDT_CLIP_MAX, Decimal(options.ClipMax));
	SetText(IDC_EDT_VOICEMAILNUM, AnsiToWide(options.VoicemailNum));
	SetText(IDC_EDT_FILEFOLDER, AnsiToWide(options.recordFolder));
}

void CSettingPage1::OnBrowse()
{
	const CString &title = theStrings().Get(L"DLG_OPTIONS", kBrowseTitleKey);
	wchar_t displayName[MAX_PATH] = {};
	BROWSEINFOW info;
	info.hwndOwner = m_hWnd;
	info.pszDisplayName = displayName;
	info.lpszTitle = title.GetString();
	info.ulFlags = BIF_RETURNONLYFSDIRS;
	PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
	if (!chosen)
		return;
	wchar_t path[MAX_PATH] = {};
	if (SHGetPathFromIDListW(chosen, path))
		SetText(IDC_EDT_FILEFOLDER, path);
	CoTaskMemFree(chosen);
}

void CSettingPage1::OnOpenFolder()
{
	ShellExecuteW(nullptr, nullptr, TextOf(IDC_EDT_FILEFOLDER).GetString(), nullptr, nullptr, SW_SHOW);
}

bool CSettingPage1::SaveOptions()
{
	if (!IsCreated())
		return true;
	OptionsInfo &options = theOptions();
	options.recordFolder = WideToAnsi(TextOf(IDC_EDT_FILEFOLDER));
	options.defaultSoftphone = IsChecked(IDC_CHK_DEFAULTSOFTPHONE);
	// Whatever the box says: the handler entry follows the program wherever it was last started from.
	RegisterSipUrlProtocol();
	options.AutoUpgrade = IsChecked(IDC_CHK_UPDATE);
	options.displayIdle = IsChecked(IDC_CHK_IDLE);
	if (IsChecked(IDC_CHK_RUNWINDOWS))
		AddAutoRun();
	else
		RemoveAutoRun();
	options.showTimeStamp = IsChecked(IDC_CHK_TIMESTAMP);
	options.callImmediately = IsChecked(IDC_CHK_CALLIMMEDIATE);
	options.AutoSendVideo = IsChecked(IDC_CHK_AUTOSENDVIDEO);
	options.VoicemailNum = WideToAnsi(TextOf(IDC_EDT_VOICEMAILNUM));
	options.ClipMin = NumberOf(IDC_EDT_CLIP_MIN, options.ClipMin);
	options.ClipMax = NumberOf(IDC_EDT_CLIP_MAX, options.ClipMax);
	options.MonitorClip = IsChecked(IDC_CHK_CLIPBOARD);

	TavUtility utility;
	return UpdateOptionsRow(SqlFormat(
	    "UPDATE Options SET ARPath=%Q, VRPath=%Q, recordFolder=%Q, defaultSoftphone=%d, AutoUpgrade=%d, "
	    "displayIdle=%d, showTimeStamp=%d, VoicemailNum=%Q, callImmediately=%d, MonitorClip=%d, ClipMin=%d, "
	    "ClipMax=%d, AutoSendVideo=%d",
	    utility.Base64Encode(options.ARPath, true).c_str(), utility.Base64Encode(options.VRPath, true).c_str(),
	    utility.Base64Encode(options.recordFolder, true).c_str(), int(options.defaultSoftphone),
	    int(options.AutoUpgrade), int(options.displayIdle), int(options.showTimeStamp), options.VoicemailNum.c_str(),
	    int(options.callImmediately), int(options.MonitorClip), int(options.ClipMin), int(options.ClipMax),
	    int(options.AutoSendVideo)));
}

bool CSettingPage1::IsChecked(UINT id) const
{
	const auto *box = dynamic_cast<const CButton *>(GetDlgItem(int(id)));
	return box && box->GetCheck() == BST_CHECKED;
}

void CSettingPage1::SetCheck(UINT id, bool checked)
{
	if (auto *box = dynamic_cast<CButton *>(GetDlgItem(int(id))))
		box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

CString CSettingPage1::TextOf(UINT id) const
{
	const CWnd *control = GetDlgItem(int(id));
	return control ? control->GetWindowTextString() : CString();
}

void CSettingPage1::SetText(UINT id, const CString &text)
{
	if (CWnd *control = GetDlgItem(int(id)))
		control->SetWindowText(text);
}

int CSettingPage1::NumberOf(UINT id, int current) const
{
	const CString text = TextOf(id);
	return text.IsEmpty() ? current : DecimalValue(WideToAnsi(text).c_str());
}
