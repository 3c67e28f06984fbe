// The import from the address book (vCard files through the contacts reader): the SIP address each contact
// gets, its avatar and group, what is skipped, and that a second run adds nothing.
#include "ContactsFixture.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/UserInfo.h"

#include "outlook/Outlook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

} // namespace

class AddressBookImportTest : public AddressBookTest {
protected:
	void AddFixture(const std::string &name)
	{
		fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "tests/fixtures/vcards" / name, fs::path(folder) / name);
	}
	// uri|group|icon file|subscribed|subscribeid, ordered by URI.
	std::vector<std::string> Stored()
	{
		std::vector<std::string> rows;
		for (const std::string &row : Rows("select SIPUri, GroupName, Icon, subscribed, subscribeid from Contacts "
		                                   "order by SIPUri")) {
			std::vector<std::string> cells;
			size_t start = 0;
			for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1)
				cells.push_back(row.substr(start, bar - start));
			cells.push_back(row.substr(start));
			cells[1] = TavUtility().Base64Decode(cells[1]);
			cells[2] = fs::path(TavUtility().Base64Decode(cells[2])).filename().string();
			std::string joined;
			for (const std::string &cell : cells)
				joined += (joined.empty() ? "" : "|") + cell;
			rows.push_back(joined);
		}
		return rows;
	}
};

TEST_F(AddressBookImportTest, EachContactGetsItsBestAddressCompletedIntoTheDefaultGroup)
{
	AddFixture("v30.vcf");
	AddFixture("v40.vcf");
	Load();
	RightClick(nullptr, CContactsTree::ID_IMPORT_OUTLOOK);
	// The SIP address before the e-mail address before the work number; the organisation gets the second
	// avatar, the person after it the first again.
	EXPECT_EQ(Stored(), (std::vector<std::string>{
	                        "sip:+44-20-7946-0000@pbx.example:5099|Friends|face012.ico|1|0",
	                        "sip:ann@sip.example|Friends|face01.ico|1|0",
	                        "sip:pat@mail.example:5099|Friends|face01.ico|1|0",
	                        "sip:yuki@sip.example|Friends|face01.ico|1|0",
	                    }));
	// Shown at once under the default group's label; nothing of one card (Ann's nickname) passes to the next.
	EXPECT_EQ(Dump(), (std::vector<std::string>{DefaultLabel(), "  Annie | sip:ann@sip.example | Offline",
	                                            "  Pat, Jr. O;Brien | sip:pat@mail.example:5099 | Offline",
	                                            "  Acme Support  | sip:+44-20-7946-0000@pbx.example:5099 | Offline",
	                                            "  Yuki Tanaka | sip:yuki@sip.example | Offline"}));
	EXPECT_EQ(GroupRows(), std::vector<std::string>{DefaultLabel() + ":10"});
	EXPECT_EQ(Subscriptions(), std::vector<std::string>{});

	const std::vector<std::string> tree = Dump();
	RightClick(nullptr, CContactsTree::ID_IMPORT_OUTLOOK);
	EXPECT_EQ(Dump(), tree);
	EXPECT_EQ(Stored().size(), 4u);
}

TEST_F(AddressBookImportTest, ContactsWithoutAnAddressOrAServerAreSkipped)
{
	AddFixture("v30.vcf");
	AddFixture("v40.vcf");
	WriteTestFile(folder + "/names-only.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Only;Name;;;\nNOTE:no number\nEND:VCARD\n");
	Load();
	// Signed out: only addresses that name their host can be completed.
	host.handle = nullptr;
	Tree().ImportFromAddressBook();
	EXPECT_EQ(Stored(), (std::vector<std::string>{"sip:ann@sip.example|Friends|face01.ico|1|0",
	                                              "sip:pat@mail.example|Friends|face01.ico|1|0",
	                                              "sip:yuki@sip.example|Friends|face01.ico|1|0"}));
	EXPECT_EQ(Rows("select SIPUri from Contacts where SIPUri like '%:0' or SIPUri like '%@'"),
	          std::vector<std::string>{});
}

TEST_F(AddressBookImportTest, NoReaderDoesNothing)
{
	TavOutlook_setContactsFolder(home.path("no-such-folder").c_str());
	Load();
	const std::vector<std::string> tree = Dump();
	Tree().ImportFromAddressBook();
	EXPECT_EQ(Dump(), tree);
	EXPECT_EQ(Rows("select SIPUri from Contacts"), std::vector<std::string>{});
}

TEST_F(AddressBookImportTest, AContactTheStoreRefusesIsLeftOutAndTheTreeShowsWhatIsStored)
{
	AddFixture("v30.vcf");
	AddFixture("v40.vcf");
	for (const char *refusal : {"abort", "rollback"}) {
		SCOPED_TRACE(refusal);
		Tree().DeleteAllContacts();
		ASSERT_TRUE(theDatabase().Exec("delete from Contacts"));
		Load();
		// As a full disk does on "rollback": the store undoes the whole import up to this contact.
		ASSERT_TRUE(theDatabase().Exec(std::string("create trigger refuse before insert on Contacts when "
		                                           "new.SIPUri = 'sip:pat@mail.example:5099' begin select raise(") +
		                               refusal + ", 'refused'); end"));
		Tree().ImportFromAddressBook();
		ASSERT_TRUE(theDatabase().Exec("drop trigger refuse"));
		theDatabase().Close();
		ASSERT_TRUE(theDatabase().Reopen());
		const std::vector<std::string> stored = Rows("select SIPUri from Contacts order by SIPUri");
		EXPECT_EQ(std::count(stored.begin(), stored.end(), "sip:pat@mail.example:5099"), 0);
		EXPECT_FALSE(stored.empty()) << "the contacts after it go in";
		std::vector<std::string> shown;
		for (const std::string &line : Dump())
			if (const size_t bar = line.find(" | "); bar != std::string::npos)
				shown.push_back(line.substr(bar + 3, line.find(" | ", bar + 3) - bar - 3));
		std::sort(shown.begin(), shown.end());
		EXPECT_EQ(shown, stored);
		if (std::string(refusal) == "abort") {
			EXPECT_EQ(stored.size(), 3u) << "only the refused one is left out";
		}
	}
}

// By hand only (ORVANE_IMPORT_CONTACTS=N): the time and resident size of importing an address book of N cards.
TEST_F(AddressBookImportTest, ImportOfALargeAddressBookByHand)
{
	const char *count = std::getenv("ORVANE_IMPORT_CONTACTS");
	if (!count)
		GTEST_SKIP() << "set ORVANE_IMPORT_CONTACTS to the number of cards";
	const int n = std::atoi(count);
	std::string cards;
	for (int i = 0; i < n; ++i)
		cards += "BEGIN:VCARD\nVERSION:3.0\nN:User;" + std::to_string(i) + ";;;\nIMPP:sip:user" + std::to_string(i) +
		         "@pbx.example\nTEL;TYPE=CELL:+1 555 " + std::to_string(i) + "\nEND:VCARD\n";
	WriteTestFile(folder + "/many.vcf", cards);
	Load();
	MeasureImport("cards", n, [&] { Tree().ImportFromAddressBook(); });
	EXPECT_EQ(Rows("select count(*) from Contacts"), std::vector<std::string>{std::to_string(n)});
}
