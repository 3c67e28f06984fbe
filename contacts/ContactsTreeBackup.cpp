// The contacts backup file: export of every stored contact into "Orvane_Back.db" in a folder the user picks,
// and import of the contacts of such a file that are not stored yet. The file is a database with one Contacts
// table of the program's own columns; rows travel value by value, names staying in their base64url form.
#include "contacts/ContactsTree.h"

#include "calls/MessageBox.h"
#include "contacts/BackupRow.h"
#include "contacts/ContactsHost.h"
#include "core/DatabaseSchema.h"
#include "core/DecimalText.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "win/Dialogs.h"
#include "win/FileDialog.h"
#include "win/Files.h"
#include "win/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char *kBackupFileName = "Orvane_Back.db";
// The export is written under this name beside the backup and renamed into place when whole.
constexpr const char *kPartialSuffix = ".part";
constexpr int kChooseFolderText = 33005;
constexpr int kCannotCreateText = 33006;
constexpr int kExportedText = 33007;
constexpr int kExportCaptionText = 33008;
constexpr int kFilterText = 33009;
constexpr int kCannotOpenText = 33010;
constexpr int kNotABackupText = 33011;
constexpr int kTooManyRowsText = 33012;

CString TreeText(int key) { return theStrings().Get(L"CONTACTTREE_WND", key); }
CString TitleText() { return theStrings().Get(L"DLG_LOGIN", 20000); }

// Every row of Contacts on the connection; false when the file is no backup of ours.
bool ReadRows(TavSQL &db, std::vector<BackupRow> &rows)
{
	return BackupRow::ReadAll(db, rows) == BackupRow::ReadResult::Read;
}

void ShowSkinnedMessage(int textKey)
{
	CMessageBox box;
	box.m_strTitle = TitleText();
	box.SetText(TreeText(textKey));
	box.DoModal(nullptr);
}

std::string Decode(const std::string &text) { return TavUtility().Base64Decode(text); }

} // namespace

void CContactsTree::OnExportContacts()
{
	const CString title = TreeText(kChooseFolderText);
	BROWSEINFOW info;
	info.hwndOwner = GetSafeHwnd();
	info.lpszTitle = title.GetString();
	info.ulFlags = BIF_RETURNONLYFSDIRS;
	PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
	if (!chosen)
		return;
	wchar_t folder[MAX_PATH] = {};
	const BOOL hasPath = SHGetPathFromIDListW(chosen, folder);
	CoTaskMemFree(chosen);
	if (!hasPath || !folder[0])
		return;
	ExportContactsTo(WideToAnsi(folder));
}

bool CContactsTree::ExportContactsTo(const std::string &folder)
{
	const std::string path = folder + "\\" + kBackupFileName;
	const std::string partial = path + kPartialSuffix;
	const std::string nativePath = NativePath(AnsiToWide(path));
	const std::string nativePartial = NativePath(AnsiToWide(partial));
	DeleteFileW(AnsiToWide(partial));

	std::vector<BackupRow> rows;
	bool written = ReadRows(theDatabase(), rows);
	{
		TavSQL backup;
		written = written && backup.Open(nativePartial) &&
		          backup.Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Contacts));
		// One transaction: the file is whole or the export failed.
		written = written && backup.Exec("begin");
		for (size_t i = 0; written && i < rows.size(); ++i)
			written = backup.Exec(rows[i].InsertStatement());
		written = written && backup.Exec("commit");
		backup.Close();
	}
	// An old backup is replaced only by a whole new one; a failed export leaves no file of its own.
	if (written)
		written = std::rename(nativePartial.c_str(), nativePath.c_str()) == 0;
	if (!written) {
		DeleteFileW(AnsiToWide(partial));
		ShowSkinnedMessage(kCannotCreateText);
		return false;
	}
	MessageBox(GetSafeHwnd(), TreeText(kExportedText).GetString(), TreeText(kExportCaptionText).GetString(),
	           MB_ICONINFORMATION);
	return true;
}

void CContactsTree::OnImportContacts()
{
	const CString filter = TreeText(kFilterText) + L" (*.db)|*.db||";
	CFileDialog dialog(TRUE, nullptr, nullptr, 0, filter.GetString(), nullptr);
	// The user's home folder stands for the first drive's root.
	const char *home = std::getenv("HOME");
	const CString start = AnsiToWide(TavUtility().Utf8ToAnsi(home ? home : "/"));
	dialog.m_ofn.lpstrInitialDir = start.GetString();
	if (dialog.DoModal() != IDOK)
		return;
	ImportContactsFrom(WideToAnsi(dialog.GetPathName()));
}

bool CContactsTree::ImportContactsFrom(const std::string &path)
{
	TavSQL backup;
	BackupRow::Pages pages;
	BackupRow::ReadResult read =
	    backup.OpenReadOnly(NativePath(AnsiToWide(path))) ? pages.Open(backup) : BackupRow::ReadResult::NotABackup;
	BeginImport();
	std::vector<std::string> toSubscribe;
	bool ran = read == BackupRow::ReadResult::Read;
	if (ran) {
		// A page read is a step, then each of its rows; a page that reads wrong ends the import, undone.
		std::vector<BackupRow> page;
		size_t at = 0;
		ran = RunImportSteps([&] {
			if (at < page.size()) {
				ImportBackupRow(page[at++], toSubscribe);
				return true;
			}
			at = 0;
			return !pages.AtEnd() && (read = pages.Next(page)) == BackupRow::ReadResult::Read && !page.empty();
		});
	}
	backup.Close();
	const bool whole = ran && read == BackupRow::ReadResult::Read;
	EndImport(whole);
	if (whole) {
		// Subscribed once the rows are stored; the SDK refuses an address it cannot take, which stays
		// unsubscribed.
		SubscribeImported(std::move(toSubscribe));
	} else if (read != BackupRow::ReadResult::Read) {
		const int text = read == BackupRow::ReadResult::TooManyRows ? kTooManyRowsText
		                 : read == BackupRow::ReadResult::WrongType ? kNotABackupText
		                                                            : kCannotOpenText;
		MessageBox(GetSafeHwnd(), TreeText(text).GetString(), TitleText().GetString(), MB_ICONINFORMATION);
	}
	TellImportEnded();
	return whole;
}

void CContactsTree::ImportBackupRow(BackupRow &row, std::vector<std::string> &toSubscribe)
{
	row.FitColumns();
	const std::string &uri = row.text[BackupRow::SIP_URI];
	// A stored contact is never overwritten or duplicated.
	if (uri.empty() || ContactExists(uri))
		return;
	// Subscribe ids are the SDK's of one run: the imported contact gets its own at the next subscription.
	row.number[BackupRow::SUBSCRIBE_ID] = 0;
	// A row the store refuses is not shown: it would be gone at the next sign-in.
	if (!theDatabase().Exec(row.InsertStatement())) {
		if (ImportUndoneByTheStore())
			toSubscribe.clear();
		return;
	}
	const std::string groupName = Decode(row.text[BackupRow::GROUP_NAME]);
	// The default group travels as its stored name and shows under the language's label.
	const std::string groupLabel = groupName == kDefaultGroupName ? WideToAnsi(DefaultGroupLabel()) : groupName;
	if (!EnsureGroup(groupLabel))
		return;
	ImportShown(
	    InsertContactItem(DisplayName(Decode(row.text[BackupRow::FIRST_NAME]), Decode(row.text[BackupRow::LAST_NAME]),
	                                  Decode(row.text[BackupRow::NICK_NAME])),
	                      uri, groupLabel, Decode(row.text[BackupRow::ICON]), kOfflineStatus));
	if (row.number[BackupRow::SUBSCRIBED] != 0)
		toSubscribe.push_back(uri);
}
