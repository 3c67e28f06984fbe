// The contacts backup file: export of every stored contact into "Orvane_Back.db" in a folder the user picks,
// and import of the contacts of such a file that are not stored yet. The file is a database with one Contacts
// table of the program's own columns; rows travel value by value, names staying in their base64url form.
#include "contacts/ContactsTree.h"

#include "calls/MessageBox.h"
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

CString TreeText(int key) { return theStrings().Get(L"CONTACTTREE_WND", key); }
CString TitleText() { return theStrings().Get(L"DLG_LOGIN", 20000); }

// One Contacts row as it passes through: the text columns as text, the integer columns as numbers.
struct BackupRow {
	static constexpr const char *kTextColumns[] = {"SIPUri",      "Email",     "HomePhone", "WorkPhone",
	                                               "MobilePhone", "FirstName", "LastName",  "NickName",
	                                               "JobTitle",    "GroupName", "Icon"};
	enum Text {
		SIP_URI,
		EMAIL,
		HOME_PHONE,
		WORK_PHONE,
		MOBILE_PHONE,
		FIRST_NAME,
		LAST_NAME,
		NICK_NAME,
		JOB_TITLE,
		GROUP_NAME,
		ICON,
		TEXT_COUNT
	};
	std::string text[TEXT_COUNT];
	int blocked = 0;
	int subscribed = 1;
	int acceptedSubscribed = 0;
	int subscribeId = 0;

	// Columns are found by name without regard to case; others are ignored; NULL integers take their defaults.
	static BackupRow Read(char **table, int columns, int row)
	{
		BackupRow out;
		for (int t = 0; t < TEXT_COUNT; ++t)
			if (const char *cell = SqlCell(table, columns, row, kTextColumns[t]))
				out.text[t] = cell;
		auto number = [&](const char *column, int &value) {
			if (const char *cell = SqlCell(table, columns, row, column))
				value = DecimalValue(cell);
		};
		number("blocked", out.blocked);
		number("subscribed", out.subscribed);
		number("acceptedsubscribed", out.acceptedSubscribed);
		number("subscribeid", out.subscribeId);
		return out;
	}

	std::string InsertStatement() const
	{
		return SqlFormat("insert into Contacts (SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, "
		                 "LastName, NickName, JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, "
		                 "subscribeid) values (%Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %Q, %d, %d, %d, %d)",
		                 text[SIP_URI].c_str(), text[EMAIL].c_str(), text[HOME_PHONE].c_str(), text[WORK_PHONE].c_str(),
		                 text[MOBILE_PHONE].c_str(), text[FIRST_NAME].c_str(), text[LAST_NAME].c_str(),
		                 text[NICK_NAME].c_str(), text[JOB_TITLE].c_str(), text[GROUP_NAME].c_str(), text[ICON].c_str(),
		                 blocked, subscribed, acceptedSubscribed, subscribeId);
	}
};

// Every row of Contacts on the connection; false when the query fails (a file that is not a backup).
bool ReadRows(TavSQL &db, std::vector<BackupRow> &rows)
{
	char **table = nullptr;
	int count = 0, columns = 0;
	std::string error;
	const bool ok = db.Query("select * from Contacts", table, count, columns, error);
	// A foreign table of that name without the address column is no backup either (an empty result names no
	// columns, so the engine is asked for the column itself).
	const bool isBackup = ok && db.Exec("select SIPUri from Contacts limit 1");
	if (isBackup)
		for (int r = 0; r < count; ++r)
			rows.push_back(BackupRow::Read(table, columns, r));
	TavSQL::FreeTable(table);
	return isBackup;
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
	std::vector<BackupRow> rows;
	{
		// Read whole before anything is stored, so a damaged or foreign file changes nothing.
		TavSQL backup;
		const bool read = backup.OpenReadOnly(NativePath(AnsiToWide(path))) && ReadRows(backup, rows);
		backup.Close();
		if (!read) {
			MessageBox(GetSafeHwnd(), TreeText(kCannotOpenText).GetString(), TitleText().GetString(),
			           MB_ICONINFORMATION);
			return false;
		}
	}
	TavSQL &db = theDatabase();
	for (BackupRow &row : rows) {
		const std::string &uri = row.text[BackupRow::SIP_URI];
		// A stored contact is never overwritten or duplicated.
		if (uri.empty() || ContactExists(uri))
			continue;
		// Subscribe ids are the SDK's of one run: the imported contact gets its own at the next subscription.
		row.subscribeId = 0;
		// A row the store refuses is not shown: it would be gone at the next sign-in.
		if (!db.Exec(row.InsertStatement()))
			continue;
		const std::string groupName = Decode(row.text[BackupRow::GROUP_NAME]);
		// The default group travels as its stored name and shows under the language's label.
		const std::string groupLabel = groupName == kDefaultGroupName ? WideToAnsi(DefaultGroupLabel()) : groupName;
		if (!EnsureGroup(groupLabel))
			continue;
		InsertContactItem(DisplayName(Decode(row.text[BackupRow::FIRST_NAME]), Decode(row.text[BackupRow::LAST_NAME]),
		                              Decode(row.text[BackupRow::NICK_NAME])),
		                  uri, groupLabel, Decode(row.text[BackupRow::ICON]), kOfflineStatus);
		if (row.subscribed != 0)
			SubscribePresence(uri);
	}
	return true;
}
