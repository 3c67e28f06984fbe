// The contacts backup file: export of the stored rows as they are, import of the rows not stored yet into the
// list, the tree and presence, and files that are no backup or cannot be written.
#include "ContactsFixture.h"

#include "calls/MessageBox.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"

#include "support/ModalRun.h"
#include "win/Dialogs.h"
#include "win/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Every column in store order, sorted by address, so Rows on the program's store and BackupRows on
// a file compare line for line.
constexpr const char *kAllColumns = "select SIPUri, Email, HomePhone, WorkPhone, MobilePhone, FirstName, LastName, "
                                    "NickName, JobTitle, GroupName, Icon, blocked, subscribed, acceptedsubscribed, "
                                    "subscribeid from Contacts order by SIPUri";

// Encodes a name as the Contacts rows in these tests keep names.
std::string Encode(const std::string &text) { return TavUtility().Base64Encode(text, true); }

} // namespace

class ContactsBackupTest : public ContactsTest {
protected:
	void SetUp() override
	{
		ContactsTest::SetUp();
		// Boxes through the seam are kept as "caption: text" and answered OK, so export and import
		// reports can be compared as strings.
		SetMessageBoxHandlerForTesting([this](const MessageBoxRequest &request) {
			boxes.push_back(U8(request.caption) + ": " + U8(request.text));
			return IDOK;
		});
	}

	// The rows of the backup file's Contacts table, as Rows gives them for the program's.
	std::vector<std::string> BackupRows(const std::string &path)
	{
		// Read-only, so checking the file cannot change it.
		TavSQL backup;
		EXPECT_TRUE(backup.OpenReadOnly(path)) << path;
		std::vector<std::string> rows;
		char **table = nullptr;
		int count = 0, columns = 0;
		std::string error;
		EXPECT_TRUE(backup.Query(kAllColumns, table, count, columns, error)) << error;
		// Row 0 of the returned table holds the column names, so data rows run from 1 to count; a
		// NULL cell reads as "NULL".
		for (int r = 1; r <= count; ++r) {
			std::string line;
			for (int c = 0; c < columns; ++c) {
				const char *cell = table[r * columns + c];
				line += (c ? "|" : "") + std::string(cell ? cell : "NULL");
			}
			rows.push_back(line);
		}
		// The table is freed only after every cell has been copied into rows.
		TavSQL::FreeTable(table);
		return rows;
	}

	// A backup file laid out by hand: the program's create statement, then the rows as given (SQL text).
	std::string WriteBackup(const std::vector<std::string> &inserts)
	{
		// The parent folder is made first; the columns match the program's Contacts table, so the
		// file reads as a backup.
		const std::string path = home.path("hand/made.db");
		fs::create_directories(fs::path(path).parent_path());
		TavSQL backup;
		EXPECT_TRUE(backup.Open(path));
		EXPECT_TRUE(backup.Exec("create table Contacts (SIPUri nvarchar(1024) primary key, Email char(128), "
		                        "HomePhone char(128), WorkPhone char(128), MobilePhone char(128), FirstName "
		                        "char(128), LastName char(128), NickName char(128), JobTitle char(128), GroupName "
		                        "char(128), Icon varchar(1024), blocked integer, subscribed integer, "
		                        "acceptedsubscribed integer, subscribeid integer)"));
		for (const std::string &insert : inserts)
			EXPECT_TRUE(backup.Exec(insert)) << insert;
		backup.Close();
		return path;
	}

	// Every skinned message box is answered and its text kept.
	ExpectModalRun::Aside AnswerSkinnedBoxes()
	{
		// Catches the skinned CMessageBox windows that the seam in SetUp does not, kept in the
		// same "title: text" form.
		return [this](CWnd &w) {
			auto *box = dynamic_cast<CMessageBox *>(&w);
			if (!box)
				return false;
			boxes.push_back(U8(box->m_strTitle) + ": " + U8(box->GetText()));
			box->EndDialog(IDOK);
			return true;
		};
	}

	// Contacts go first so that their groups are empty, and only then can DeleteEmptyGroups remove
	// the groups.
	void EmptyTheList()
	{
		Tree().DeleteAllContacts();
		Tree().DeleteEmptyGroups();
		ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
	}

	std::vector<std::string> boxes;
};

TEST_F(ContactsBackupTest, ExportThenImportIntoAnEmptyListGivesTheSameContacts)
{
	StoreGroup("Band");
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "", .group = "Friends", .first = "Ann", .last = "Lee"});
	StoreContact({.uri = "sip:bob@pbx.example", .nick = "Bobby", .group = "Band", .subscribed = 0});
	StoreContact(
	    {.uri = "sip:cy@pbx.example", .nick = "Cy", .group = "Band", .icon = WriteAvatar("face04.ico", 0x3366CC)});
	Load();
	// Ids the SDK handed out in this run, which the file keeps as they are.
	ASSERT_TRUE(theDatabase().Exec("update Contacts set subscribeid=7"));
	const std::vector<std::string> stored = Rows(kAllColumns);
	const std::vector<std::string> tree = Dump();
	const std::string folder = home.path("backups");
	fs::create_directories(folder);
	// An older file of that name is replaced.
	WriteTestFile(folder + "/Orvane_Back.db", "an old file that is no database");

	ASSERT_TRUE(Tree().ExportContactsTo(folder));
	EXPECT_EQ(boxes, std::vector<std::string>{"Export contacts: The contacts have been exported."});
	// Byte for byte: names stay encoded, the subscribe ids as stored.
	EXPECT_EQ(BackupRows(folder + "/Orvane_Back.db"), stored);
	// No temporary .part file is left once the export succeeds.
	EXPECT_FALSE(fs::exists(folder + "/Orvane_Back.db.part"));

	EmptyTheList();
	TavrelRecording::ClearCalls();
	ASSERT_TRUE(Tree().ImportContactsFrom(folder + "/Orvane_Back.db"));
	EXPECT_EQ(Dump(), tree);
	// After the import only the last column, subscribeid, differs: "...|7" becomes "...|0".
	std::vector<std::string> expected = stored;
	// Subscribe ids belong to the SDK run that handed them out.
	for (std::string &row : expected)
		row = row.substr(0, row.rfind('|')) + "|0";
	EXPECT_EQ(Rows(kAllColumns), expected);
	// Ann and Cy are subscribed again; Bob was stored with subscribed 0.
	EXPECT_EQ(Subscriptions(), (std::vector<std::string>{"sip:ann@pbx.example", "sip:cy@pbx.example"}));

	// The same file again changes nothing.
	TavrelRecording::ClearCalls();
	// Each row is already stored, so the same file adds nothing and subscribes no one.
	ASSERT_TRUE(Tree().ImportContactsFrom(folder + "/Orvane_Back.db"));
	EXPECT_EQ(Dump(), tree);
	EXPECT_EQ(Rows(kAllColumns), expected);
	EXPECT_EQ(Subscriptions(), std::vector<std::string>{});
}

TEST_F(ContactsBackupTest, ARowTheStoreRefusesIsLeftOutAndTheOthersAreStoredShownAndSubscribed)
{
	// Ann's group has no row: the import makes it.
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "ann", .group = "Band"});
	// Bob and Cy share Friends; Bob is the one the trigger refuses, Cy comes after him.
	for (const char *user : {"bob", "cy"})
		StoreContact({.uri = std::string("sip:") + user + "@pbx.example", .nick = user, .group = "Friends"});
	Load();
	const std::string folder = home.path("backups");
	fs::create_directories(folder);
	// Exported once; each case then empties the list and imports the same file.
	ASSERT_TRUE(Tree().ExportContactsTo(folder));
	boxes.clear();
	struct Case {
		const char *name;
		const char *refusal; // how the store refuses Bob's row
	} cases[] = {
	    // The statement alone is undone.
	    {"a refused row", "abort"},
	    // As a full disk does: the store undoes the transaction, so the rows before it are gone too.
	    {"a refusal that ends the transaction", "rollback"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EmptyTheList();
		// Keeps only the group row with key 10, which GroupRows shows for the default label, so
		// the import has to create Band.
		ASSERT_TRUE(theDatabase().Exec("delete from Groups where GroupKey<>10"));
		// The trigger refuses only Bob's insert, in the way the case names.
		ASSERT_TRUE(theDatabase().Exec(std::string("create trigger refuse before insert on Contacts when "
		                                           "new.SIPUri = 'sip:bob@pbx.example' begin select raise(") +
		                               c.refusal + ", 'refused'); end"));
		TavrelRecording::ClearCalls();
		// The import still reports success when one row is refused.
		EXPECT_TRUE(Tree().ImportContactsFrom(folder + "/Orvane_Back.db"));
		// Dropped before the reopen, so the next case starts without it.
		ASSERT_TRUE(theDatabase().Exec("drop trigger refuse"));
		// What the store kept, read after a reopen, so only what was committed counts.
		theDatabase().Close();
		ASSERT_TRUE(theDatabase().Reopen());
		const std::vector<std::string> stored = Rows("select SIPUri from Contacts order by SIPUri");
		EXPECT_EQ(std::count(stored.begin(), stored.end(), "sip:bob@pbx.example"), 0);
		EXPECT_EQ(std::count(stored.begin(), stored.end(), "sip:cy@pbx.example"), 1) << "the rows after it go in";
		// The tree and the subscriptions show exactly what is stored.
		std::vector<std::string> shown, groups, subscribed = Subscriptions();
		for (const std::string &line : Dump())
			if (const size_t bar = line.find(" | "); bar != std::string::npos)
				shown.push_back(line.substr(bar + 3, line.find(" | ", bar + 3) - bar - 3));
			else
				groups.push_back(line + ":");
		std::vector<std::string> groupRows = GroupRows();
		// Each "label:key" entry is cut after its colon, "Band:0" becoming "Band:", so labels are
		// compared and keys are not.
		for (std::string &row : groupRows)
			row = row.substr(0, row.rfind(':') + 1);
		std::sort(groups.begin(), groups.end());
		std::sort(groupRows.begin(), groupRows.end());
		EXPECT_EQ(groups, groupRows);
		std::sort(shown.begin(), shown.end());
		std::sort(subscribed.begin(), subscribed.end());
		EXPECT_EQ(shown, stored);
		// Subscribed are exactly the stored contacts.
		EXPECT_EQ(subscribed, stored);
		// A refused row is not reported.
		EXPECT_TRUE(boxes.empty());
	}
}

TEST_F(ContactsBackupTest, ExportOfAnEmptyListWritesAnEmptyTable)
{
	const std::string folder = home.path("empty");
	fs::create_directories(folder);
	ASSERT_TRUE(Tree().ExportContactsTo(folder));
	// The export of no contacts still writes the file, with an empty table.
	EXPECT_EQ(BackupRows(folder + "/Orvane_Back.db"), std::vector<std::string>{});
	EXPECT_EQ(boxes, std::vector<std::string>{"Export contacts: The contacts have been exported."});
	// An empty backup is a backup: reading it adds nothing and reports nothing.
	boxes.clear();
	// Reading the empty file succeeds and shows no box.
	EXPECT_TRUE(Tree().ImportContactsFrom(folder + "/Orvane_Back.db"));
	EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(ContactsBackupTest, FailedExportIsReportedAndLeavesNoFileOfItsOwn)
{
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "Ann", .group = "Friends"});
	struct Case {
		const char *name;
		std::function<std::string()> folder;
	};
	const Case cases[] = {
	    {"missing folder", [&] { return home.path("nowhere/at/all"); }},
	    {"backup name taken by a folder",
	     [&] {
		     // A folder sits at the backup's file name, so no file can be created there.
		     fs::create_directories(home.path("taken/Orvane_Back.db/inside"));
		     return home.path("taken");
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		boxes.clear();
		const std::string folder = c.folder();
		bool exported = true;
		{
			// No modal step is expected; the aside answers the skinned box that reports the
			// failure.
			ExpectModalRun none(std::vector<ModalStep>{}, AnswerSkinnedBoxes());
			exported = Tree().ExportContactsTo(folder);
		}
		EXPECT_FALSE(exported);
		EXPECT_EQ(boxes, std::vector<std::string>{"Orvane Softphone: The contacts backup file could not be created."});
		EXPECT_FALSE(fs::exists(folder + "/Orvane_Back.db.part"));
		// is_regular_file, not exists: in the taken case the folder is still at that name.
		EXPECT_FALSE(fs::is_regular_file(folder + "/Orvane_Back.db"));
	}
}

TEST_F(ContactsBackupTest, NamesLikeSqlAndBeyondAsciiImportVerbatim)
{
	Load();
	// A name that would end an SQL statement if pasted into one; it must be stored as given.
	const std::string drop = "Robert'); drop table Contacts;--";
	const std::string wide = "Zoë 田中";
	// Rows in the file's own form: names through Encode, and o''hara is SQL's escaped quote for
	// o'hara.
	const std::string path = WriteBackup({
	    SqlFormat("insert into Contacts values ('sip:o''hara@pbx.example', 'o''hara@mail.example', '', '', '', %Q, "
	              "%Q, '', '', %Q, '', 0, 1, 0, 9)",
	              Encode(drop).c_str(), Encode(wide).c_str(), Encode("Friends").c_str()),
	    SqlFormat("insert into Contacts values ('sip:zoe@pbx.example', '', '', '', '', '', '', %Q, '', %Q, '', 0, "
	              "0, 1, 0)",
	              Encode(wide).c_str(), Encode(wide).c_str()),
	});
	ASSERT_TRUE(Tree().ImportContactsFrom(path));
	// acceptedsubscribed is kept, 1 for Zoë, while subscribeid becomes 0 although the file holds
	// 9.
	EXPECT_EQ(Rows("select SIPUri, Email, FirstName, LastName, NickName, acceptedsubscribed, subscribeid from "
	               "Contacts order by SIPUri"),
	          (std::vector<std::string>{"sip:o'hara@pbx.example|o'hara@mail.example|" + Encode(drop) + "|" +
	                                        Encode(wide) + "||0|0",
	                                    "sip:zoe@pbx.example||||" + Encode(wide) + "|1|0"}));
	// The default group arrives as its stored name and shows under its label; a new group gets its item last
	// and its row.
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(),
	                                            "  " + drop + " " + wide + " | sip:o'hara@pbx.example | Offline", wide,
	                                            "  " + wide + " | sip:zoe@pbx.example | Offline"}));
	EXPECT_EQ(GroupRows(), (std::vector<std::string>{DefaultLabel() + ":10", wide + ":0"}));
	// Only o'hara has subscribed 1 in the file, so only it is subscribed.
	EXPECT_EQ(Subscriptions(), std::vector<std::string>{"sip:o'hara@pbx.example"});
}

TEST_F(ContactsBackupTest, AFileThatIsNoBackupChangesNothing)
{
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "Ann", .group = "Friends"});
	Load();
	const std::vector<std::string> rows = Rows(kAllColumns);
	const std::vector<std::string> groups = GroupRows();
	const std::vector<std::string> tree = Dump();
	struct Case {
		const char *name;
		std::function<std::string()> make;
	};
	const Case cases[] = {
	    {"missing file", [&] { return home.path("no/such.db"); }},
	    {"text file",
	     [&] {
		     // Text that starts with SQLite's header words but holds no database.
		     WriteTestFile(home.path("text.db"), "SQLite format 3\nbut only text after it\n");
		     return home.path("text.db");
	     }},
	    {"database of another program",
	     [&] {
		     TavSQL other;
		     EXPECT_TRUE(other.Open(home.path("other.db")));
		     EXPECT_TRUE(other.Exec("create table Contacts (name text, number text)"));
		     // A table named Contacts with other columns.
		     EXPECT_TRUE(other.Exec("insert into Contacts values ('Mallory', '666')"));
		     other.Close();
		     return home.path("other.db");
	     }},
	    {"damaged backup",
	     [&] {
		     // A real backup, scrambled below.
		     const std::string path = WriteBackup({"insert into Contacts (SIPUri, subscribed) values "
		                                           "('sip:new@pbx.example', 1)"});
		     std::string bytes = ReadTestFile(path);
		     // The header stays; the pages behind it do not.
		     for (size_t i = 100; i < bytes.size(); ++i)
			     bytes[i] = char(0xA5 ^ i);
		     WriteTestFile(path, bytes);
		     return path;
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		boxes.clear();
		TavrelRecording::ClearCalls();
		// Every kind of bad file gets the same box and leaves the rows, groups, tree and
		// subscriptions as they were.
		EXPECT_FALSE(Tree().ImportContactsFrom(c.make()));
		EXPECT_EQ(boxes, std::vector<std::string>{"Orvane Softphone: The file could not be opened."});
		EXPECT_EQ(Rows(kAllColumns), rows);
		EXPECT_EQ(GroupRows(), groups);
		EXPECT_EQ(Dump(), tree);
		EXPECT_EQ(Subscriptions(), std::vector<std::string>{});
	}
}

// A backup file is data: a Contacts that is no stored table, a cell of the wrong type or more rows than a list
// holds is refused as a whole with its reason, and nothing of it is stored, shown or subscribed.
TEST_F(ContactsBackupTest, AHostileFileIsRefusedAndChangesNothing)
{
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "Ann", .group = "Friends"});
	Load();
	const std::vector<std::string> rows = Rows(kAllColumns);
	const std::vector<std::string> tree = Dump();
	const std::string notABackup = "Orvane Softphone: The file is not a contacts backup: no contact was imported.";
	struct Case {
		const char *name;
		std::vector<std::string> statements;
		std::string box;
	};
	const Case cases[] = {
	    {"a view that runs the file's own query",
	     {"create view Contacts as with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
	      "select 'sip:v' || i || '@pbx.example' as SIPUri, 1 as subscribed from n"},
	     notABackup},
	    {"an integer where the address is text",
	     {"create table Contacts (SIPUri, subscribed integer)", "insert into Contacts values (1234, 1)"},
	     notABackup},
	    {"text where the store keeps an integer",
	     {"create table Contacts (SIPUri text, subscribed integer)",
	      "insert into Contacts values ('sip:new@pbx.example', 'yes')"},
	     notABackup},
	    {"a blob where the address is text",
	     {"create table Contacts (SIPUri, subscribed integer)", "insert into Contacts values (x'00ff00', 1)"},
	     notABackup},
	    {"more rows than a list holds",
	     {"create table Contacts (SIPUri text primary key, subscribed integer)",
	      "insert into Contacts with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
	          std::to_string(200001) + ") select 'sip:' || i || '@pbx.example', 1 from n"},
	     "Orvane Softphone: The file holds more contacts than a backup can: no contact was imported."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Each case gets its own file, named by its index in cases: hostile/0.db, hostile/1.db and
		// so on.
		const std::string path = home.path(std::string("hostile/") + std::to_string(&c - cases) + ".db");
		fs::create_directories(fs::path(path).parent_path());
		{
			TavSQL file;
			ASSERT_TRUE(file.Open(path));
			for (const std::string &statement : c.statements)
				ASSERT_TRUE(file.Exec(statement)) << statement;
			file.Close();
		}
		boxes.clear();
		TavrelRecording::ClearCalls();
		EXPECT_FALSE(Tree().ImportContactsFrom(path));
		EXPECT_EQ(boxes, std::vector<std::string>{c.box});
		EXPECT_EQ(Rows(kAllColumns), rows);
		EXPECT_EQ(Dump(), tree);
		EXPECT_EQ(Subscriptions(), std::vector<std::string>{});
	}
}

// Cells wider than the store's columns are cut to them: plain text at a whole character, names (kept as
// base64url) on their text, so they still decode.
TEST_F(ContactsBackupTest, ImportedCellsAreCutToTheStoresColumnWidths)
{
	Load();
	std::string longName;
	// 50000 two-byte characters, far wider than the column.
	for (int i = 0; i < 50000; ++i)
		longName += "é";
	const std::string path = WriteBackup({SqlFormat(
	    "insert into Contacts (SIPUri, Email, FirstName, GroupName, subscribed) values ('sip:long@pbx.example', %Q, "
	    "%Q, %Q, 1)",
	    (std::string(126, 'm') + "é@x").c_str(), Encode(longName).c_str(), Encode("Friends").c_str())});
	ASSERT_TRUE(Tree().ImportContactsFrom(path));
	const std::vector<std::string> stored = Rows("select Email, FirstName from Contacts");
	ASSERT_EQ(stored.size(), 1u);
	const std::string email = stored[0].substr(0, stored[0].find('|'));
	const std::string first = stored[0].substr(stored[0].find('|') + 1);
	// 126 + "é" is 128 bytes; the "@x" goes.
	EXPECT_EQ(email, std::string(126, 'm') + "é");
	// The name is cut on its base64 text, to at most 128 characters.
	EXPECT_LE(first.size(), 128u);
	const std::string decoded = TavUtility().Base64Decode(first);
	// What is left still decodes, to the start of the original name.
	EXPECT_EQ(decoded, longName.substr(0, decoded.size()));
	// 128 base64 characters decode to 96 bytes, 48 whole "é".
	EXPECT_EQ(decoded.size(), 96u);
}

TEST_F(ContactsBackupTest, MenuCommandsAskForTheFolderAndTheFile)
{
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "Ann", .group = "Friends"});
	Load();
	const std::string folder = home.path("picked");
	fs::create_directories(folder);
	std::vector<FileDialogRequest> asked;
	// Folder requests get the folder, open requests the backup file in it.
	SetFileDialogHandlerForTesting([&](const FileDialogRequest &request) -> std::optional<std::wstring> {
		asked.push_back(request);
		return CStringFromUtf8(request.kind == FileDialogRequest::Kind::Folder ? folder : folder + "/Orvane_Back.db")
		    .str();
	});
	// Exported from a contact's menu; the file must be there before the list is emptied and read
	// back.
	RightClick(Contact("sip:ann@pbx.example"), CContactsTree::ID_EXPORT_CONTACTS);
	EXPECT_TRUE(fs::is_regular_file(folder + "/Orvane_Back.db"));
	EmptyTheList();
	// A null item is the menu of the tree's empty space.
	RightClick(nullptr, CContactsTree::ID_IMPORT_CONTACTS);
	SetFileDialogHandlerForTesting({});
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::Folder);
	EXPECT_EQ(U8(CString(asked[0].title.c_str())), "Choose the folder to save the contacts backup in");
	EXPECT_EQ(asked[1].kind, FileDialogRequest::Kind::Open);
	ASSERT_EQ(asked[1].filters.size(), 1u);
	EXPECT_EQ(asked[1].filters[0].second, L"*.db");
	// The import through the menu brings Ann back under the default label.
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Ann | sip:ann@pbx.example | Offline"}));
}

// A Chinese start: the language the program loads at start-up is the one of the dialogs the toolkit draws, so the
// import's file dialog, the real one, speaks Chinese too.
TEST_F(ContactsBackupTest, AfterAChineseStartTheImportsFileDialogSpeaksChinese)
{
	const LanguageStrings english = theStrings();
	const std::string language = program + "/Language/Orvane";
	fs::create_directories(language);
	// The embedded language files are written out; the write must report 7.
	ASSERT_EQ(WriteLanguageFiles(LanguageFolder(), EmbeddedLanguageResources()), 7);
	theOptions().Language = "SP_CHS";
	const bool loaded = theApp().LoadLanguage();
	// The files are removed and the options reset before the assert, so a failed load leaves
	// nothing behind for later tests.
	theApp().DeleteLanguageFiles();
	theOptions() = OptionsInfo();
	ASSERT_TRUE(loaded);

	std::vector<std::string> shown;
	QTimer look;
	// Every 20 ms looks for a visible modal file dialog, keeps its visible label and button texts,
	// then rejects it so the import returns.
	QObject::connect(&look, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
		if (!dialog || !dialog->isVisible())
			return;
		for (const QLabel *label : dialog->findChildren<QLabel *>())
			if (label->isVisible() && !label->text().isEmpty())
				shown.push_back(label->text().toStdString());
		for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
			if (button->isVisible() && !button->text().isEmpty())
				shown.push_back(button->text().toStdString());
		dialog->reject();
	});
	look.start(20);
	// Should the dialog never be seen, the test still ends.
	QTimer::singleShot(20000, [] {
		if (QWidget *modal = QApplication::activeModalWidget())
			modal->close();
	});
	// Blocks in the file dialog until the timer rejects it.
	RightClick(nullptr, CContactsTree::ID_IMPORT_CONTACTS);
	look.stop();
	// English again for system windows and strings, so later tests are not affected.
	SpeakLanguageInSystemWindows(L"SP_ENG");
	theStrings() = english;

	ASSERT_FALSE(shown.empty()) << "no file dialog was shown";
	std::string all;
	for (const std::string &text : shown)
		all += text + " | ";
	// Each of the expected Chinese labels must appear, and none of the English ones.
	for (const char *chinese : {"查找范围：", "文件名称(&N)：", "文件类型：", "打开(&O)", "取消"})
		EXPECT_NE(all.find(chinese), std::string::npos) << chinese << " in " << all;
	for (const char *english : {"Look in", "File name", "Open", "Cancel"})
		EXPECT_EQ(all.find(english), std::string::npos) << english << " in " << all;
}

// By hand only (ORVANE_IMPORT_CONTACTS=N): the time and resident size of importing a backup of N contacts.
TEST_F(ContactsBackupTest, ImportOfALargeBackupByHand)
{
	const char *count = std::getenv("ORVANE_IMPORT_CONTACTS");
	if (!count)
		GTEST_SKIP() << "set ORVANE_IMPORT_CONTACTS to the number of contacts";
	const int n = std::atoi(count);
	// All inserts run in one transaction, which keeps writing n rows quick.
	std::vector<std::string> inserts = {"begin"};
	for (int i = 0; i < n; ++i)
		inserts.push_back(
		    SqlFormat("insert into Contacts values ('sip:user%d@pbx.example', '', '', '', '', %Q, '', '', "
		              "'', 'RnJpZW5kcw', '', 0, 1, 0, 0)",
		              i, Encode("User " + std::to_string(i)).c_str()));
	inserts.push_back("commit");
	const std::string path = WriteBackup(inserts);
	Load();
	// Only the import itself is measured, after the file is written and the list loaded.
	MeasureImport("contacts", n, [&] { ASSERT_TRUE(Tree().ImportContactsFrom(path)); });
	EXPECT_EQ(Rows("select count(*) from Contacts"), std::vector<std::string>{std::to_string(n)});
}
