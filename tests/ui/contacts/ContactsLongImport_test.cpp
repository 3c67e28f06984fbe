// A long import (a backup file or an address book of thousands of contacts) runs under a progress box: the
// window thread handles its messages between the slices, the box counts the contacts imported, and its button
// or close box cancels, leaving the list, the groups, the tree and presence as they were.
#include "ContactsFixture.h"

#include "contacts/ImportProgressBox.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"

#include "outlook/Outlook.h"
#include "support/EventWait.h"
#include "support/ModalRun.h"

#include <QTimer>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// More than the import does without its box, and more than one slice of the window thread.
constexpr int kLongImportContacts = 2000;

std::string EncodedName(const std::string &text) { return TavUtility().Base64Encode(text, true); }

enum class ImportSource { BackupFile, AddressBook };
enum class ImportEnd { ByItself, CancelButton, CloseBox };

struct LongImport {
	const char *name;
	ImportSource source;
	ImportEnd end;
};

const LongImport kLongImports[] = {
    {"backup, to its end", ImportSource::BackupFile, ImportEnd::ByItself},
    {"backup, cancelled", ImportSource::BackupFile, ImportEnd::CancelButton},
    {"backup, closed", ImportSource::BackupFile, ImportEnd::CloseBox},
    {"address book, to its end", ImportSource::AddressBook, ImportEnd::ByItself},
    {"address book, cancelled", ImportSource::AddressBook, ImportEnd::CancelButton},
};

} // namespace

class ContactsLongImportTest : public AddressBookTest {
protected:
	// Slices of 2 ms: the box's count grows in many steps the test sees, however fast the machine is.
	void SetUp() override
	{
		AddressBookTest::SetUp();
		CImportProgressBox::SetSliceForTesting(std::chrono::milliseconds(2));
	}
	void TearDown() override
	{
		CImportProgressBox::SetSliceForTesting(CImportProgressBox::kSlice);
		AddressBookTest::TearDown();
	}
	// kLongImportContacts contacts, in a group of their own in the backup.
	std::string WriteBackup()
	{
		const std::string path = home.path("many.db");
		TavSQL backup;
		EXPECT_TRUE(backup.Open(path));
		EXPECT_TRUE(backup.Exec(DatabaseSchema::CreateStatement(DatabaseSchema::Contacts)));
		EXPECT_TRUE(backup.Exec("begin"));
		for (int i = 0; i < kLongImportContacts; ++i)
			EXPECT_TRUE(backup.Exec(SqlFormat("insert into Contacts values ('sip:user%d@pbx.example', '', '', '', '', "
			                                  "%Q, '', '', '', %Q, '', 0, 1, 0, 0)",
			                                  i, EncodedName("User " + std::to_string(i)).c_str(),
			                                  EncodedName("Band").c_str())));
		EXPECT_TRUE(backup.Exec("commit"));
		backup.Close();
		return path;
	}
	void WriteAddressBook()
	{
		std::string cards;
		for (int i = 0; i < kLongImportContacts; ++i)
			cards += "BEGIN:VCARD\nVERSION:3.0\nN:User;" + std::to_string(i) + ";;;\nIMPP:sip:user" +
			         std::to_string(i) + "@pbx.example\nEND:VCARD\n";
		WriteTestFile(folder + "/many.vcf", cards);
	}
};

TEST_F(ContactsLongImportTest, RunsUnderAProgressBoxThatCancelsItWithTheListAsItWas)
{
	StoreContact({.uri = "sip:ann@pbx.example", .nick = "Ann", .group = "Friends"});
	Load();
	const std::vector<std::string> rows = Rows("select * from Contacts order by SIPUri");
	const std::vector<std::string> groups = GroupRows();
	const std::vector<std::string> tree = Dump();
	const std::string backup = WriteBackup();
	WriteAddressBook();
	const std::regex progress("Importing contacts: ([0-9]+) so far\\. Cancel leaves the contact list as it was\\.");

	for (const LongImport &c : kLongImports) {
		SCOPED_TRACE(c.name);
		TavrelRecording::ClearCalls();
		host.importsEnded = 0;
		// What the window thread saw between the slices: the counts the box showed while the import ran.
		std::set<int> counts;
		int handled = 0;
		bool boxed = false;
		std::unique_ptr<QTimer> between;
		bool imported = false;
		{
			ExpectModalRun box("import progress box", [&](CWnd &window) {
				auto *progressBox = dynamic_cast<CImportProgressBox *>(&window);
				ASSERT_NE(progressBox, nullptr);
				boxed = true;
				between = std::make_unique<QTimer>();
				QObject::connect(between.get(), &QTimer::timeout, [&, progressBox] {
					if (!Tree().IsImporting() || !progressBox->IsModal())
						return;
					++handled;
					std::smatch match;
					const std::string text = U8(progressBox->GetText());
					if (std::regex_match(text, match, progress))
						counts.insert(std::stoi(match[1]));
					else
						ADD_FAILURE() << text;
					// Once the import is visibly under way, the user ends it.
					if (counts.size() < 3 || c.end == ImportEnd::ByItself)
						return;
					const int button = c.end == ImportEnd::CancelButton ? CImportProgressBox::IDC_BTN_OK
					                                                    : CImportProgressBox::IDC_BTN_1;
					CWnd *control = progressBox->GetDlgItem(button);
					ASSERT_NE(control, nullptr);
					progressBox->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
					                         LPARAM(control->GetSafeHwnd()));
				});
				between->start(0);
			});
			if (c.source == ImportSource::BackupFile)
				imported = Tree().ImportContactsFrom(backup);
			else
				Tree().ImportFromAddressBook();
		}
		between.reset();
		EXPECT_TRUE(boxed);
		EXPECT_EQ(host.importsEnded, 1);
		EXPECT_FALSE(Tree().IsImporting());
		// The window thread was free again and again while the count grew.
		EXPECT_GE(handled, 3);
		EXPECT_GE(counts.size(), 3u);
		if (c.end == ImportEnd::ByItself) {
			EXPECT_EQ(Rows("select count(*) from Contacts"),
			          std::vector<std::string>{std::to_string(kLongImportContacts + 1)});
			EXPECT_EQ(Dump().size(),
			          tree.size() + kLongImportContacts + (c.source == ImportSource::BackupFile ? 1 : 0));
			if (c.source == ImportSource::BackupFile) {
				EXPECT_TRUE(imported);
				// Subscribed in slices after the import.
				EXPECT_TRUE(WaitUntil([&] { return Subscriptions().size() == size_t(kLongImportContacts); }, 10000));
			}
			// The next case starts from the same list.
			for (int i = 0; i < kLongImportContacts; ++i)
				Tree().DeleteContactItem(Contact("sip:user" + std::to_string(i) + "@pbx.example"), true);
			Tree().DeleteEmptyGroups();
			ASSERT_TRUE(theDatabase().Exec("delete from Contacts where SIPUri <> 'sip:ann@pbx.example'"));
			ASSERT_TRUE(theDatabase().Exec("delete from Groups where GroupKey <> 10"));
		} else {
			EXPECT_FALSE(imported);
			EXPECT_LT(*counts.rbegin(), kLongImportContacts);
			EXPECT_EQ(Subscriptions(), std::vector<std::string>{});
		}
		EXPECT_EQ(Rows("select * from Contacts order by SIPUri"), rows);
		EXPECT_EQ(GroupRows(), groups);
		EXPECT_EQ(Dump(), tree);
	}
}
