// The main window's pop-up menus (main menu, status menu), the texts of every pop-up menu of the program, and
// the commands behind the main window's buttons and menus.
#include "calls/MainFrame.h"

#include "calls/AboutWnd.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"
#include "orvane/BuildSettings.h"
#include "uikit/SkinMenu.h"
#include "win/FileDialog.h"
#include "win/Files.h"
#include "win/Menu.h"
#include "win/MessageBox.h"
#include "win/Shell.h"

#include <span>
#include <string>

namespace {

// Returns the text the language strings hold for a section and numeric key; the string-keyed form
// of Get is used directly for pop-up captions.
const CString &Text(const wchar_t *section, int key) { return theStrings().Get(section, key); }

// An item addressed by its command id.
struct ItemText {
	UINT id;
	const wchar_t *section;
	int key;
};

// An item that opens a sub-menu, addressed by its position.
struct PopupText {
	UINT position;
	const wchar_t *section;
	const wchar_t *key;
};

// Ties a menu resource to its texts; LocalizeMenu uses the first entry whose resource id matches,
// and an empty popups span means that menu's sub-menu captions are left unchanged.
struct MenuTexts {
	UINT resourceId;
	std::span<const ItemText> items;
	std::span<const PopupText> popups;
};

constexpr ItemText kMainItems[] = {
    {CMainFrame::ID_SIGN_OUT, L"MENU_MAIN", 12000},
    {CMainFrame::ID_OPTIONS, L"MENU_MAIN", 12001},
    {CMainFrame::ID_VIEW_AUDIO_RECORDS, L"MENU_MAIN", 12006},
    {CMainFrame::ID_VIEW_VIDEO_RECORDS, L"MENU_MAIN", 12007},
    {CMainFrame::ID_RECOMMEND, L"MENU_MAIN", 12008},
    {CMainFrame::ID_HELP, L"MENU_MAIN", 12009},
    {CMainFrame::ID_ABOUT, L"MENU_MAIN", 12010},
    {CMainFrame::ID_EXIT, L"MENU_MAIN", 12011},
};
// Positions count from 0 within the pop-up, so 3 is its fourth item, and it is renamed only when
// it really opens a sub-menu.
constexpr PopupText kMainPopups[] = {{3, L"Info", L"option"}};

constexpr ItemText kStatusItems[] = {
    {CMainFrame::ID_STATUS_AVAILABLE, L"MENU_STATUS", 16000},
    {CMainFrame::ID_STATUS_BUSY, L"MENU_STATUS", 16001},
    {CMainFrame::ID_STATUS_AWAY, L"MENU_STATUS", 16002},
    {CMainFrame::ID_STATUS_BE_RIGHT_BACK, L"MENU_STATUS", 16003},
    {CMainFrame::ID_STATUS_IN_CALL, L"MENU_STATUS", 16004},
    {CMainFrame::ID_SIGN_OUT_STATUS, L"MENU_STATUS", 16005},
};

// The contact list's and the history's commands, which those windows handle.
using enum MenuIds::Id;

constexpr ItemText kHistoryItems[] = {
    {ID_CALL_HISTORY, L"MENU_HISTORY", 11000},
    {ID_ADD_CONTACT, L"MENU_HISTORY", 11001},
    {ID_DELETE_HISTORY, L"MENU_HISTORY", 11002},
    {ID_DELETE_ALL_HISTORY, L"MENU_HISTORY", 11003},
};

// The Outlook import item uses the contact menu's key 14014, so this menu and the contact menu
// show the same words for it.
constexpr ItemText kBlankItems[] = {
    {ID_ADD_CONTACT, L"MENU_BLANK", 13000},     {ID_IMPORT_OUTLOOK, L"MENU_CONTACTS", 14014},
    {ID_EXPORT_CONTACTS, L"MENU_BLANK", 13001}, {ID_IMPORT_CONTACTS, L"MENU_BLANK", 13002},
    {ID_NEW_GROUP, L"MENU_BLANK", 13003},
};

constexpr ItemText kGroupItems[] = {
    {ID_NEW_GROUP, L"MENU_GROUP", 15000},       {ID_DELETE_GROUP, L"MENU_GROUP", 15001},
    {ID_RENAME_GROUP, L"MENU_GROUP", 15002},    {ID_ADD_CONTACT, L"MENU_GROUP", 15003},
    {ID_EXPORT_CONTACTS, L"MENU_GROUP", 15004}, {ID_IMPORT_CONTACTS, L"MENU_GROUP", 15005},
};

constexpr ItemText kContactItems[] = {
    {ID_CALL_SIP, L"MENU_CONTACTS", 14001},        {ID_CALL_WORK, L"MENU_CONTACTS", 14002},
    {ID_CALL_HOME, L"MENU_CONTACTS", 14003},       {ID_CALL_MOBILE, L"MENU_CONTACTS", 14004},
    {ID_INSTANT_MESSAGE, L"MENU_CONTACTS", 14005}, {ID_ADD_CONTACT, L"MENU_CONTACTS", 14006},
    {ID_DELETE_CONTACT, L"MENU_CONTACTS", 14007},  {ID_EDIT_CONTACT, L"MENU_CONTACTS", 14008},
    {ID_VIEW_CONTACT, L"MENU_CONTACTS", 14009},    {ID_IMPORT_OUTLOOK, L"MENU_CONTACTS", 14014},
    {ID_EXPORT_CONTACTS, L"MENU_CONTACTS", 14010}, {ID_IMPORT_CONTACTS, L"MENU_CONTACTS", 14011},
    {ID_NEW_GROUP, L"MENU_CONTACTS", 14012},       {ID_MESSAGE_HISTORY, L"MENU_CONTACTS", 14013},
};
// The key is text here, not a number, because pop-up captions are read through the string-keyed
// lookup.
constexpr PopupText kContactPopups[] = {{0, L"MENU_CONTACTS", L"14000"}};

constexpr MenuTexts kMenus[] = {
    {CMainFrame::IDR_MENU_MAIN, kMainItems, kMainPopups}, {CMainFrame::IDR_MENU_HISTORY, kHistoryItems, {}},
    {CMainFrame::IDR_MENU_STATUS, kStatusItems, {}},      {CMainFrame::IDR_MENU_BLANK, kBlankItems, {}},
    {CMainFrame::IDR_MENU_GROUP, kGroupItems, {}},        {CMainFrame::IDR_MENU_CONTACT, kContactItems, kContactPopups},
};

// Only English and Chinese are offered; the other languages' items leave the menu.
constexpr UINT kWithdrawnLanguages[] = {
    CMainFrame::ID_LANGUAGE_ITALIAN, CMainFrame::ID_LANGUAGE_SPANISH,    CMainFrame::ID_LANGUAGE_FRENCH,
    CMainFrame::ID_LANGUAGE_RUSSIAN, CMainFrame::ID_LANGUAGE_PORTUGUESE,
};

struct LanguageChoice {
	UINT id;
	const char *code;
};
// Includes the withdrawn languages, so their commands still store a code if one ever arrives.
constexpr LanguageChoice kLanguages[] = {
    {CMainFrame::ID_LANGUAGE_ENGLISH, "SP_ENG"},    {CMainFrame::ID_LANGUAGE_CHINESE, "SP_CHS"},
    {CMainFrame::ID_LANGUAGE_ITALIAN, "SP_ITA"},    {CMainFrame::ID_LANGUAGE_SPANISH, "SP_SPA"},
    {CMainFrame::ID_LANGUAGE_FRENCH, "SP_FRE"},     {CMainFrame::ID_LANGUAGE_RUSSIAN, "SP_RUS"},
    {CMainFrame::ID_LANGUAGE_PORTUGUESE, "SP_POR"},
};

// The button shows the status in the user's language; watchers always get the English word.
struct StatusChoice {
	UINT id;
	int key;
	const char *word;
};
// ID_SIGN_OUT_STATUS has a menu text but no entry here, so OnCmdStatus changes nothing for it.
constexpr StatusChoice kStatuses[] = {
    {CMainFrame::ID_STATUS_AVAILABLE, 16000, "Available"},
    {CMainFrame::ID_STATUS_BUSY, 16001, "Busy"},
    {CMainFrame::ID_STATUS_AWAY, 16002, "Away"},
    {CMainFrame::ID_STATUS_BE_RIGHT_BACK, 16003, "Be right back"},
    {CMainFrame::ID_STATUS_IN_CALL, 16004, "In call"},
};

// Changes only the item's caption (MIIM_STRING); dwTypeData needs a writable buffer, so a copy of
// the const text lends its buffer for the call.
void SetItemText(HMENU menu, UINT item, BOOL byPosition, const CString &text)
{
	MENUITEMINFOW info;
	info.fMask = MIIM_STRING;
	CString copy = text;
	info.dwTypeData = copy.GetBuffer();
	SetMenuItemInfoW(menu, item, byPosition, &info);
	copy.ReleaseBuffer();
}

void LocalizeLanguageItems(HMENU menu)
{
	// Removed by command id, so their position in the menu does not matter; an id that is already
	// gone changes nothing.
	for (UINT id : kWithdrawnLanguages)
		DeleteMenu(menu, id, MF_BYCOMMAND);
	// These two captions are fixed, each in its own language, whatever language the rest of the
	// menu uses.
	SetItemText(menu, CMainFrame::ID_LANGUAGE_ENGLISH, FALSE, L"English");
	SetItemText(menu, CMainFrame::ID_LANGUAGE_CHINESE, FALSE, L"中文简体");
	const std::string &language = theOptions().Language;
	TavUtility utility;
	// Compared without regard to case, so "sp_eng" also checks English; when the stored code
	// matches neither, both items are left unchecked.
	const bool english = utility.CompareNoCase(language, "SP_ENG") == 0;
	const bool chinese = utility.CompareNoCase(language, "SP_CHS") == 0;
	CheckMenuItem(menu, CMainFrame::ID_LANGUAGE_ENGLISH, MF_BYCOMMAND | (english ? MF_CHECKED : MF_UNCHECKED));
	CheckMenuItem(menu, CMainFrame::ID_LANGUAGE_CHINESE, MF_BYCOMMAND | (chinese ? MF_CHECKED : MF_UNCHECKED));
}

// No owner window: the address opens in whatever program the desktop links to it.
void OpenInBrowser(const char *address) { ShellExecuteA(nullptr, "OPEN", address, nullptr, nullptr, SW_SHOWNORMAL); }

void OpenNewMail(const std::string &link) { ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOW); }

} // namespace

// For example, IDR_MENU_MAIN gets its eight items renamed by command id, its position-3 sub-menu
// caption, and then its language items; IDR_MENU_STATUS gets only its six item texts.
void CMainFrame::LocalizeMenu(CMenu *menu, UINT resourceId)
{
	if (!menu || !menu->GetSafeHmenu())
		return;
	const HMENU handle = menu->GetSafeHmenu();
	for (const MenuTexts &texts : kMenus) {
		if (texts.resourceId != resourceId)
			continue;
		for (const ItemText &item : texts.items)
			SetItemText(handle, item.id, FALSE, Text(item.section, item.key));
		for (const PopupText &popup : texts.popups) {
			// Only the caption changes: the item keeps its sub-menu and the sub-menu its items.
			if (::GetSubMenu(handle, int(popup.position)))
				SetItemText(handle, popup.position, TRUE, theStrings().Get(popup.section, popup.key));
		}
		// Only the main menu carries the language items, so only that menu is trimmed and checked.
		if (resourceId == IDR_MENU_MAIN)
			LocalizeLanguageItems(handle);
		// Each resource id appears once in kMenus, so the first match is the only one.
		return;
	}
}

void CMainFrame::TrackMenuAtCursor(UINT resourceId)
{
	// Loads a fresh menu on every call, so texts picked up at one showing never carry over to the
	// next.
	CSkinMenu menu;
	menu.SetMenuStyle(L"IDR_MENU_DEFAULT");
	if (!menu.LoadMenu(resourceId))
		return;
	// Sub-menu 0 is the pop-up, as LocalizeMenu expects; if the resource or that sub-menu is
	// missing, nothing is shown.
	CSkinMenu *popup = menu.GetSubMenu(0);
	if (!popup)
		return;
	LocalizeMenu(popup, resourceId);
	POINT cursor{};
	GetCursorPos(&cursor);
	// The chosen command is sent to this window, which routes it through its message map.
	popup->TrackPopupMenu(TPM_LEFTBUTTON, cursor.x, cursor.y, this);
}

void CMainFrame::ShowTrayMenu()
{
	// The tray menu must belong to the foreground window, or it does not close when the user
	// clicks outside it.
	SetForegroundWindow();
	TrackMenuAtCursor(IDR_MENU_MAIN);
	// Lets the menu close properly once the tray has had the click.
	PostMessage(WM_NULL, 0, 0);
}

void CMainFrame::OnRButtonUp(UINT nFlags, CPoint point)
{
	// The menu is shown first; the base class still receives the click afterwards.
	TrackMenuAtCursor(IDR_MENU_MAIN);
	CUIWnd::OnRButtonUp(nFlags, point);
}

void CMainFrame::OnBtnDownMenu() { TrackMenuAtCursor(IDR_MENU_MAIN); }

void CMainFrame::OnBtnStatusList() { TrackMenuAtCursor(IDR_MENU_STATUS); }

void CMainFrame::OnBtnAddContact() { ContactsAddContact(); }

void CMainFrame::OnBtnWebcam() { OnWebcam(); }

void CMainFrame::OnBtnLogo() { OpenInBrowser(BuildSettings::WebPage); }

void CMainFrame::OnCmdViewAudioRecords() { ViewRecordFiles(L"WAV Files (*.wav)|*.wav||"); }

void CMainFrame::OnCmdViewVideoRecords() { ViewRecordFiles(L"AVI Files (*.avi)|*.avi||"); }

void CMainFrame::ViewRecordFiles(const wchar_t *filter)
{
	// The record folder option is the starting place for both the audio and the video file lists.
	const CString folder = AnsiToWide(theOptions().recordFolder);
	// One level only: a folder whose parent is missing stays missing, and the dialog opens all the same.
	CreateDirectoryW(folder.GetString(), nullptr);
	// An open dialog: the chosen file is only played through its associated program, never
	// written.
	CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr);
	// This points into folder, which stays alive until DoModal returns.
	dialog.m_ofn.lpstrInitialDir = folder.GetString();
	if (dialog.DoModal() != IDOK)
		return;
	const CString path = dialog.GetPathName();
	// Cancelling the dialog opens nothing; a chosen file opens with the program the desktop links
	// to it.
	ShellExecuteW(m_hWnd, L"open", path.GetString(), nullptr, nullptr, SW_SHOW);
}

void CMainFrame::OnCmdOptions() { RunSettingsWindow(); }

void CMainFrame::OnCmdHelp() { OpenHelpPage(nullptr); }

void CMainFrame::OpenHelpPage(HWND owner)
{
	// The owner is the window that any message ShellExecute shows belongs to; the main menu passes
	// none.
	ShellExecuteA(owner, "OPEN", BuildSettings::HelpPage, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnCmdAbout() { RunAboutWindow(); }

void CMainFrame::RunAboutWindow()
{
	AboutWnd about;
	// Modal with no parent window given; it returns when the about window closes.
	about.DoModal(nullptr);
}

// The address comes from the build settings; a mailto link opens a new message in the desktop's
// mail program.
void CMainFrame::OnCmdSupportMail() { OpenNewMail(std::string("mailto:") + BuildSettings::SupportMail); }

// A mailto link with no address opens an empty message for the user to address.
void CMainFrame::OnCmdRecommend() { OpenNewMail("mailto:"); }

void CMainFrame::OnCmdStatus(UINT id)
{
	for (const StatusChoice &status : kStatuses) {
		if (status.id != id)
			continue;
		// The button shows the word in the user's language, while watchers get the English word
		// from the same entry.
		if (CWnd *button = GetDlgItem(IDC_BTN_STATUSLIST))
			button->SetWindowText(Text(L"MENU_STATUS", status.key));
		ContactsPublishStatus(status.word);
		return;
	}
}

void CMainFrame::OnCmdLanguage(UINT id)
{
	for (const LanguageChoice &language : kLanguages) {
		if (language.id != id)
			continue;
		// The texts loaded at start stay until the next start, so the option in memory is left alone.
		TavSQL &database = theDatabase();
		// Stored counts only when the statement ran and changed at least one row; if no Options
		// row has ID 1, nothing is stored.
		const bool stored = database.Exec(SqlFormat("UPDATE Options SET Language=%Q WHERE ID=1", language.code)) &&
		                    database.Changes() > 0;
		// The notice promises the language at the next start: only a stored choice can keep that promise.
		if (stored)
			AfxMessageBox(Text(L"MENU_MAIN", 12012), MB_ICONINFORMATION);
		// An id that is not listed in kLanguages changes nothing.
		return;
	}
}
