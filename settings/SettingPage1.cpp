/*
 * The general page copies flags, the start-at-log-on state, the clipboard bounds, the voicemail
 * number and the recordings folder from theOptions() into its controls. At save it reads them
 * back, updates the auto-run and sip: handler registrations, and writes its columns with one
 * UPDATE. Seven check boxes go through the FlagBox table with ShowFlags and ReadFlags, so another
 * flag box needs a table row plus its column in the statement. Browse fills the folder edit from
 * the shell's folder picker, and Open hands the edit's text to the shell. ARPath and VRPath are
 * not edited here but are rewritten from theOptions() with the rest.
 */
#include "settings/SettingPage1.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/SystemHelpers.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "settings/ControlValues.h"
#include "settings/SipUrlProtocol.h"
#include "win/Dialogs.h"
#include "win/MessageMap.h"
#include "win/Shell.h"

using namespace ControlValues;

namespace {

// CSettingPage::OnCreate applies these captions, and each row's section defaults to PAGE_WND.
constexpr PageCaption kCaptions[] = {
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

// The leading decimal number of the box's text; an empty box keeps current.
int NumberOr(const CWnd &page, UINT id, int current)
{
	// Clearing an edit keeps the old number. Any other text goes through LeadingNumber, so "12x"
	// gives 12 and text that does not start with a number gives 0 rather than current.
	return TextOf(page, id).IsEmpty() ? current : LeadingNumber(page, id);
}

} // namespace

BEGIN_MESSAGE_MAP(CSettingPage1, CSettingPage)
	ON_BN_CLICKED(IDC_BTN_BROSWE, OnBrowse)
	ON_BN_CLICKED(IDC_BTN_OPENFOLDER, OnOpenFolder)
END_MESSAGE_MAP()

CSettingPage1::CSettingPage1() : CSettingPage(kCaptions) {}
CSettingPage1::~CSettingPage1() = default;

void CSettingPage1::LoadValues()
{
	const OptionsInfo &options = theOptions();
	ShowFlags(*this, kFlagBoxes, options);
	// The box is taken from IsAutoRunEnabled, not theOptions(), and SaveOptions applies it through
	// AddAutoRun or RemoveAutoRun rather than the Options row.
	SetCheck(*this, IDC_CHK_RUNWINDOWS, IsAutoRunEnabled());
	SetText(*this, IDC_EDT_CLIP_MIN, Decimal(options.ClipMin));
	SetText(*this, IDC_EDT_CLIP_MAX, Decimal(options.ClipMax));
	TakeDigitsOnly(*this, {IDC_EDT_CLIP_MIN, IDC_EDT_CLIP_MAX});
	// Both texts are stored as ANSI and widened for the edits; SaveOptions narrows them back with
	// WideToAnsi.
	SetText(*this, IDC_EDT_VOICEMAILNUM, AnsiToWide(options.VoicemailNum));
	SetText(*this, IDC_EDT_FILEFOLDER, AnsiToWide(options.recordFolder));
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
	// The result is null when the user cancels the picker, and the edit then keeps its text.
	PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
	if (!chosen)
		return;
	wchar_t path[MAX_PATH] = {};
	// This fails for a chosen item that has no file-system path; the edit is then left unchanged,
	// and the ID list is still freed below.
	if (SHGetPathFromIDListW(chosen, path))
		SetText(*this, IDC_EDT_FILEFOLDER, path);
	CoTaskMemFree(chosen);
}

void CSettingPage1::OnOpenFolder()
{
	// The default verb opens whatever path the edit holds; the result is not checked, so an empty
	// or missing path does nothing visible here.
	ShellExecuteW(nullptr, nullptr, TextOf(*this, IDC_EDT_FILEFOLDER).GetString(), nullptr, nullptr, SW_SHOW);
}

bool CSettingPage1::SaveOptions()
{
	// A page never shown has no control values to read, so the options and the row stay as they
	// were and the save counts as done.
	if (!IsCreated())
		return true;
	OptionsInfo &options = theOptions();
	options.recordFolder = WideToAnsi(TextOf(*this, IDC_EDT_FILEFOLDER));
	ReadFlags(*this, kFlagBoxes, options);
	// Whatever the box says: the handler entry follows the program wherever it was last started from.
	RegisterSipUrlProtocol();
	// Auto-run follows the box at every save, even when the box was not changed.
	if (IsChecked(*this, IDC_CHK_RUNWINDOWS))
		AddAutoRun();
	else
		RemoveAutoRun();
	options.VoicemailNum = WideToAnsi(TextOf(*this, IDC_EDT_VOICEMAILNUM));
	// Example: an empty min box keeps the stored ClipMin, and a box reading "30" stores 30.
	options.ClipMin = NumberOr(*this, IDC_EDT_CLIP_MIN, options.ClipMin);
	options.ClipMax = NumberOr(*this, IDC_EDT_CLIP_MAX, options.ClipMax);

	TavUtility utility;
	// The three paths go in through Base64Encode and the rest as read above. The statement has no
	// condition, so it updates the single Options row, and the result is true only when that row
	// changed.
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
