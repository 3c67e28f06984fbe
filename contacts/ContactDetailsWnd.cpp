/*
 * Runs the modal contact editor, which adds, edits or views one contact from the database. The
 * caller sets the tree, the mode and the URI before showing it, because OnShowWindow reads m_nMode
 * and m_strSipUri. OnCreate finds the group combo box and the picture button, fills the combo from
 * the Groups table through a row callback, and applies the language captions. On show, add mode
 * puts the given number in the SIP box, while edit and view read the contact's row into the boxes.
 * Save checks the required fields, completes the SIP URI, hands everything to the tree's
 * AddNewContact or UpdateContact, and ends the dialog.
 */
#include "contacts/ContactDetailsWnd.h"

#include "calls/AdvancedWindow.h"
#include "calls/MainFrame.h"
#include "calls/MessageBox.h"
#include "contacts/ContactsHost.h"
#include "contacts/ContactsTree.h"
#include "contacts/SipUriCompletion.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "uikit/SkinButton.h"
#include "uikit/SkinComboBox.h"
#include "uikit/UIKit.h"
#include "win/Edit.h"
#include "win/FileDialog.h"
#include "win/Files.h"
#include "win/Gdi.h"
#include "win/MessageMap.h"

// The editor's modes and the host's editor modes share their numbers, so a host mode can go
// straight into SetMode.
static_assert(int(CContactDetailsWnd::MODE_VIEW) == int(ContactsHost::EDITOR_VIEW) &&
              int(CContactDetailsWnd::MODE_EDIT) == int(ContactsHost::EDITOR_EDIT) &&
              int(CContactDetailsWnd::MODE_ADD) == int(ContactsHost::EDITOR_ADD));

namespace {

constexpr const wchar_t *kSection = L"CONTACTDETAILS_WND";
constexpr int kDefaultGroupText = 32000;
constexpr int kRequiredFieldText = 32001;
constexpr int kServerNeededText = 32019;
constexpr const wchar_t *kAvatarFilter = L"Bitmap Files (*.bmp)|*.bmp||";
constexpr const char *kAvatarFolder = "Skins/Orvane/avatars";

struct Caption {
	UINT control;
	const wchar_t *section;
	int key;
};
// Pairs each control with the language section and key of its caption. The group caption is taken
// from the ONLINE_WND section.
constexpr Caption Captions[] = {
    {CContactDetailsWnd::IDC_STA_TITLE, kSection, 32018},
    {CContactDetailsWnd::IDC_STA_NAME, kSection, 32003},
    {CContactDetailsWnd::IDC_STA_FIRST, kSection, 32004},
    {CContactDetailsWnd::IDC_STA_LAST, kSection, 32006},
    {CContactDetailsWnd::IDC_STA_NICKNAME, kSection, 32007},
    {CContactDetailsWnd::IDC_STA_JOB, kSection, 32008},
    {CContactDetailsWnd::IDC_STA_SIPNUMBER, kSection, 32009},
    {CContactDetailsWnd::IDC_STA_EMAIL, kSection, 32011},
    {CContactDetailsWnd::IDC_STA_GROUP, L"ONLINE_WND", 34003},
    {CContactDetailsWnd::IDC_STA_PHONENUMBER, kSection, 32012},
    {CContactDetailsWnd::IDC_STA_HOME, kSection, 32013},
    {CContactDetailsWnd::IDC_STA_WORK, kSection, 32014},
    {CContactDetailsWnd::IDC_STA_MOBILE, kSection, 32015},
    {CContactDetailsWnd::IDC_BTN_SAVECONTACT, kSection, 32016},
    {CContactDetailsWnd::IDC_BTN_CANCEL, kSection, 32017},
};

// The boxes a loaded contact fills, with their columns; encoded columns hold base64url text.
struct Field {
	UINT control;
	const char *column;
	bool encoded;
};
// Encoded fields are decoded before display. The others are shown as they are stored.
constexpr Field Fields[] = {
    {CContactDetailsWnd::IDC_EDT_FIRSTNAME, "FirstName", true},
    {CContactDetailsWnd::IDC_EDT_LASTNAME, "LastName", true},
    {CContactDetailsWnd::IDC_EDT_NICKNAME, "NickName", true},
    {CContactDetailsWnd::IDC_EDT_JOBTITLE, "JobTitle", true},
    {CContactDetailsWnd::IDC_EDT_EMAIL, "Email", false},
    {CContactDetailsWnd::IDC_EDT_HOMEPHONE, "HomePhone", false},
    {CContactDetailsWnd::IDC_EDT_WORKPHONE, "WorkPhone", false},
    {CContactDetailsWnd::IDC_EDT_MOBILE, "MobilePhone", false},
};

CString DefaultGroupText() { return theStrings().Get(kSection, kDefaultGroupText); }

// A null cell decodes as an empty string.
std::string Decode(const char *value) { return TavUtility().Base64Decode(value ? value : ""); }

} // namespace

BEGIN_MESSAGE_MAP(CContactDetailsWnd, CUIWnd)
	ON_WM_CREATE()
	ON_WM_SHOWWINDOW()
	ON_BN_CLICKED(IDC_BTN_SELECTPIC, OnSelectPicture)
	ON_BN_CLICKED(IDC_BTN_SAVECONTACT, OnSaveContact)
END_MESSAGE_MAP()

CContactDetailsWnd::CContactDetailsWnd() : CUIWnd(nullptr) {}
CContactDetailsWnd::~CContactDetailsWnd() = default;

BOOL CContactDetailsWnd::PreTranslateMessage(MSG *pMsg)
{
	// Tab moves between the editor's controls before any other handling.
	if (CAdvancedWindow::TabToNextWindow(pMsg))
		return TRUE;
	return CUIWnd::PreTranslateMessage(pMsg);
}

int CContactDetailsWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
	if (CUIWnd::OnCreate(lpCreateStruct) == -1)
		return -1;
	CenterWindow();
	// These pointers are null when the control is missing or is not the skinned type. Every later
	// use checks them.
	m_pGroup = dynamic_cast<CSkinComboBox *>(GetDlgItem(IDC_CMB_GROUP));
	m_pPicture = dynamic_cast<CSkinButton *>(GetDlgItem(IDC_BTN_SELECTPIC));
	// The groups are loaded only after m_pGroup is set, because OnGroupRow adds its names to it.
	LoadGroups();
	if (m_pGroup) {
		// With no stored group, only the default group's label is offered. Either way the first
		// entry starts selected.
		if (m_pGroup->GetCount() == 0)
			m_pGroup->AddString(DefaultGroupText());
		m_pGroup->SetCurSel(0);
	}
	ApplyLanguageTexts();
	return 0;
}

void CContactDetailsWnd::ApplyLanguageTexts()
{
	const LanguageStrings &strings = theStrings();
	SetWindowText(strings.Get(kSection, 32018));
	for (const Caption &caption : Captions)
		if (CWnd *control = GetDlgItem(int(caption.control)))
			control->SetWindowText(strings.Get(caption.section, caption.key));
}

void CContactDetailsWnd::LoadGroups()
{
	std::string error;
	theDatabase().Exec("select * from Groups", &CContactDetailsWnd::OnGroupRow, this, error);
}

// Called for each row, with self being the editor passed to Exec. Only non-empty GroupName columns
// (matched ignoring case) are decoded and added to the combo.
int CContactDetailsWnd::OnGroupRow(void *self, int columns, char **values, char **names)
{
	auto *wnd = static_cast<CContactDetailsWnd *>(self);
	for (int c = 0; c < columns; ++c) {
		if (!names[c] || TavUtility().CompareNoCase(names[c], "GroupName") != 0 || !values[c] || !*values[c])
			continue;
		if (wnd->m_pGroup)
			wnd->m_pGroup->AddString(AnsiToWide(Decode(values[c])));
	}
	return 0;
}

void CContactDetailsWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
	CUIWnd::OnShowWindow(bShow, nStatus);
	if (!bShow)
		return;
	// Add mode shows only the number it was given. Edit and view read the stored row.
	if (m_nMode == MODE_ADD) {
		if (CWnd *number = GetDlgItem(IDC_EDT_SIPNUMBER))
			number->SetWindowText(AnsiToWide(m_strSipUri));
	} else {
		LoadContact();
	}
}

void CContactDetailsWnd::SelectGroup(const CString &group)
{
	if (!m_pGroup)
		return;
	// The stored name of the default group stands for its label; any other group is found by its whole name.
	const CString label = group == AnsiToWide(CContactsTree::kDefaultGroupName) ? DefaultGroupText() : group;
	// A name that matches no entry selects the first entry.
	int found = 0;
	for (int i = 0; i < m_pGroup->GetCount(); ++i) {
		CString item;
		m_pGroup->GetLBText(i, item);
		if (item == label) {
			found = i;
			break;
		}
	}
	m_pGroup->SetCurSel(found);
}

void CContactDetailsWnd::ShowAvatar(const std::string &bitmapPath)
{
	// The path is kept even when the file does not load or no button exists, so a later save still
	// stores it.
	m_strAvatarPath = bitmapPath;
	if (!m_pPicture)
		return;
	HBITMAP bitmap = LibUIDK::LoadBitmapFile(AnsiToWide(bitmapPath));
	if (!bitmap)
		return;
	m_pPicture->SetBkBitmaps(bitmap, bitmap, bitmap, bitmap, 1, 1);
	// The button keeps its own copies.
	DeleteObject(bitmap);
}

void CContactDetailsWnd::LoadContact()
{
	// With no URI there is nothing to look up, and the boxes stay empty.
	if (m_strSipUri.empty())
		return;
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	// %Q quotes the URI into the statement. Only the first row found is shown.
	const bool ok = theDatabase().Query(SqlFormat("select * from Contacts where SIPUri=%Q", m_strSipUri.c_str()), table,
	                                    rows, columns, error);
	if (ok && rows > 0) {
		const bool view = m_nMode == MODE_VIEW;
		for (const Field &field : Fields) {
			const char *cell = SqlCell(table, columns, 0, field.column);
			auto *box = dynamic_cast<CEdit *>(GetDlgItem(int(field.control)));
			if (!box)
				continue;
			box->SetWindowText(AnsiToWide(field.encoded ? Decode(cell) : std::string(cell ? cell : "")));
			// In view mode every field is read-only.
			if (view)
				box->SetReadOnly(TRUE);
		}
		if (auto *number = dynamic_cast<CEdit *>(GetDlgItem(IDC_EDT_SIPNUMBER))) {
			const char *cell = SqlCell(table, columns, 0, "SIPUri");
			number->SetWindowText(AnsiToWide(cell ? cell : ""));
			// The SIP number is read-only in both edit and view, because it identifies the stored
			// contact.
			number->SetReadOnly(TRUE);
		}
		SelectGroup(AnsiToWide(Decode(SqlCell(table, columns, 0, "GroupName"))));
		// View mode also locks the group choice and the picture.
		if (view) {
			if (m_pGroup)
				m_pGroup->EnableWindow(FALSE);
			if (m_pPicture)
				m_pPicture->EnableWindow(FALSE);
		}
		ShowAvatar(CMainFrame::AvatarBmpPath(Decode(SqlCell(table, columns, 0, "Icon"))));
	}
	// The table is freed on every path; it is still null when the query gave nothing.
	TavSQL::FreeTable(table);
}

void CContactDetailsWnd::OnSelectPicture()
{
	// The avatars folder under the application directory is created if missing, so the file dialog
	// can open there.
	const std::string folder = WideToAnsi(TavUtility::GetAppDirectory()) + kAvatarFolder;
	const CString nativeFolder = AnsiToWide(folder);
	if (!PathFileExistsW(nativeFolder.GetString()))
		CreateDirectoryW(nativeFolder.GetString(), nullptr);
	CFileDialog dialog(TRUE, nullptr, nullptr, 0, kAvatarFilter, nullptr);
	// lpstrInitialDir points into nativeFolder, which lives until DoModal has returned.
	dialog.m_ofn.lpstrInitialDir = nativeFolder.GetString();
	// A cancelled dialog leaves the current avatar as it was.
	if (dialog.DoModal() != IDOK)
		return;
	ShowAvatar(WideToAnsi(dialog.GetPathName()));
}

void CContactDetailsWnd::ShowRefusal(int textKey)
{
	CMessageBox box;
	box.m_strTitle = theStrings().Get(L"DLG_LOGIN", 20000);
	box.SetText(theStrings().Get(kSection, textKey));
	box.DoModal(nullptr);
}

bool CContactDetailsWnd::SignedIn() const
{
	// The user counts as signed in only when the tree, its host and a non-null SDK handle are all
	// present.
	const ContactsHost *host = m_pTree ? m_pTree->GetHost() : nullptr;
	return host && host->GetSdkHandle();
}

void CContactDetailsWnd::OnSaveContact()
{
	// In view mode Save just closes the editor as cancelled.
	if (m_nMode == MODE_VIEW) {
		EndDialog(IDCANCEL);
		return;
	}
	auto text = [this](UINT id) {
		const CWnd *box = GetDlgItem(int(id));
		return box ? box->GetWindowTextString() : CString();
	};
	const std::string firstName = WideToAnsi(text(IDC_EDT_FIRSTNAME));
	const std::string lastName = WideToAnsi(text(IDC_EDT_LASTNAME));
	const std::string nickName = WideToAnsi(text(IDC_EDT_NICKNAME));
	const std::string jobTitle = WideToAnsi(text(IDC_EDT_JOBTITLE));
	const std::string email = WideToAnsi(text(IDC_EDT_EMAIL));
	const std::string homePhone = WideToAnsi(text(IDC_EDT_HOMEPHONE));
	const std::string workPhone = WideToAnsi(text(IDC_EDT_WORKPHONE));
	const std::string mobilePhone = WideToAnsi(text(IDC_EDT_MOBILE));
	const CString number = text(IDC_EDT_SIPNUMBER);
	// The first name and the SIP number are required. A missing one shows a refusal and the editor
	// stays open.
	if (firstName.empty() || number.IsEmpty()) {
		ShowRefusal(kRequiredFieldText);
		return;
	}
	// Without a signed-in account a bare number has no server to go to (nothing like "sip:1001@:0" is stored):
	// the user is told to sign in or type the server.
	CString completed;
	if (!CompleteSipUri(number, CurrentSipAccount(SignedIn()), completed)) {
		ShowRefusal(kServerNeededText);
		return;
	}
	const std::string uri = WideToAnsi(completed);
	CString groupText = m_pGroup ? m_pGroup->GetWindowTextString() : CString();
	// An empty group choice is saved as the default group's label.
	if (groupText.IsEmpty())
		groupText = DefaultGroupText();
	const std::string group = WideToAnsi(groupText);

	if (m_pTree) {
		if (m_nMode == MODE_ADD) {
			// The store finds an existing contact by the tree's own lookup (ContactExists) and leaves it as it is.
			m_pTree->AddNewContact(firstName, lastName, nickName, jobTitle, uri, email, homePhone, workPhone,
			                       mobilePhone, group, m_strAvatarPath, false, false, 0, false);
			// A newly added contact is subscribed to at once, so its presence can show.
			m_pTree->SubscribePresence(uri);
		} else {
			m_pTree->UpdateContact(firstName, lastName, nickName, jobTitle, uri, email, homePhone, workPhone,
			                       mobilePhone, group, m_strAvatarPath);
		}
		// The chosen avatar path is cleared once it has been handed to the tree.
		m_strAvatarPath.clear();
	}
	// Without a tree nothing is stored, but the editor still closes with IDOK.
	EndDialog(IDOK);
}
