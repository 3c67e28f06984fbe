// The contacts reader over vCard files: the record it fills from cards of versions 2.1, 3.0 and 4.0, what it
// skips of malformed files, the text it hands out in the ANSI code page, and its handles.
#include "outlook/Outlook.h"
#include "win/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using F = OutlookContactRecord::Field;

// What a record holds, in a form a failure prints readably; fields not listed must be empty.
struct Contact {
	std::string first, last, nick, email, sip, mobile, home, work;
	int flag = 0;
	bool operator==(const Contact &) const = default;
	friend std::ostream &operator<<(std::ostream &out, const Contact &c)
	{
		return out << "{" << c.first << "|" << c.last << "|" << c.nick << "|" << c.email << "|" << c.sip << "|"
		           << c.mobile << "|" << c.home << "|" << c.work << "|" << c.flag << "}";
	}
};

std::string Field(const OutlookContactRecord &record, int field)
{
	return std::string(record.fields[field], strnlen(record.fields[field], OutlookContactRecord::kFieldSize));
}

Contact FromRecord(const OutlookContactRecord &record)
{
	for (int field : {2, 5, 7, 8, 9, 12, 13})
		EXPECT_EQ(Field(record, field), "") << "unused field " << field;
	return {Field(record, F::FIRST_NAME), Field(record, F::LAST_NAME),   Field(record, F::NICKNAME),
	        Field(record, F::EMAIL),      Field(record, F::SIP_ADDRESS), Field(record, F::MOBILE_PHONE),
	        Field(record, F::HOME_PHONE), Field(record, F::WORK_PHONE),  record.flag};
}

class VCardReaderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder = fs::temp_directory_path() /
		         ("orvane-vcards-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
		          ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(folder);
		fs::create_directories(folder);
		TavOutlook_setContactsFolder(folder.string().c_str());
	}
	void TearDown() override
	{
		TavOutlook_setContactsFolder(nullptr);
		SetAnsiCodePage(CP_UTF8);
		fs::remove_all(folder);
	}

	void AddFixture(const std::string &name)
	{
		fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "tests/fixtures/vcards" / name, folder / name);
	}
	void AddFile(const std::string &name, const std::string &bytes)
	{
		std::ofstream(folder / name, std::ios::binary) << bytes;
	}

	// Every contact of one reader run; the record is scribbled over between calls, so what shows was filled.
	std::vector<Contact> ReadAll()
	{
		std::vector<Contact> contacts;
		const int handle = TavOutlook_initialize();
		EXPECT_NE(handle, 0);
		OutlookContactRecord record;
		std::memset(&record, 'x', sizeof record);
		for (bool more = TavOutlook_getFirstContact(handle, &record) == 1; more;
		     more = TavOutlook_getNextContact(handle, &record) == 1) {
			contacts.push_back(FromRecord(record));
			std::memset(&record, 'x', sizeof record);
			EXPECT_LT(contacts.size(), 100u);
		}
		TavOutlook_unInitialize(handle);
		return contacts;
	}

	fs::path folder;
};

TEST_F(VCardReaderTest, ReadsTheCardsOfEachVersion)
{
	struct Case {
		const char *file;
		std::vector<Contact> contacts;
	};
	const Case cases[] = {
	    {"v21.vcf",
	     {{"Jürgen", "Müller", "Jürgi", "juergen@mail.example", "juergen@pbx.example", "+49 170 1234567", "030 777",
	       "+49 30 555 01", 0},
	      {"René", "Dupré", "", "", "", "", "4711", "", 0}}},
	    {"v30.vcf",
	     {{"Ann", "Lee", "Annie", "ann.lee@work.example", "sip:ann@sip.example", "+1 555 0199", "", "+1 555 0100", 0},
	      {"Pat, Jr.", "O;Brien", "", "pat@mail.example", "", "", "", "", 0}}},
	    {"v40.vcf",
	     {{"Acme Support", "", "", "", "", "", "", "+44-20-7946-0000", OutlookContactRecord::kOrganisationFlag},
	      {"Yuki", "Tanaka", "", "", "sip:yuki@sip.example", "+81-90-0000-0000", "", "", 0}}},
	    // An unended card, a card with a line that is no property, a stray END and a cut-off card go; an invalid
	    // quoted-printable escape stays as written.
	    {"malformed.vcf",
	     {{"Gina", "Good", "", "", "", "", "222", "", 0}, {"Quinn", "Odd=ZZ", "", "", "", "", "444", "", 0}}},
	};
	for (const Case &c : cases) {
		SetUp();
		AddFixture(c.file);
		EXPECT_EQ(ReadAll(), c.contacts) << c.file;
		TearDown();
	}
}

TEST_F(VCardReaderTest, FilesAreReadInNameOrderAndOthersIgnored)
{
	AddFixture("v40.vcf");
	AddFixture("v21.vcf");
	AddFile("notes.txt", "BEGIN:VCARD\nN:Not;Read;;;\nEND:VCARD\n");
	AddFixture("binary.vcf");
	std::vector<std::string> names;
	for (const Contact &contact : ReadAll())
		names.push_back(contact.first);
	// binary.vcf sorts first; its second card is well formed but names nobody readable.
	ASSERT_EQ(names.size(), 5u);
	EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
	          (std::vector<std::string>{"Jürgen", "René", "Acme Support", "Yuki"}));
}

TEST_F(VCardReaderTest, TextsComeInTheAnsiCodePageAndFitTheirField)
{
	AddFixture("v21.vcf");
	std::string longName;
	for (int i = 0; i < 300; ++i)
		longName += "é";
	AddFile("z-long.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:;" + longName + ";;;\nEND:VCARD\n");
	ASSERT_TRUE(SetAnsiCodePage(CP_WINDOWS_1252));
	const std::vector<Contact> legacy = ReadAll();
	ASSERT_EQ(legacy.size(), 3u);
	EXPECT_EQ(legacy[0].last, "M\xFCller");
	EXPECT_EQ(legacy[1].first, "Ren\xE9");
	// 300 single-byte characters fit whole.
	EXPECT_EQ(legacy[2].first, std::string(300, '\xE9'));
	ASSERT_TRUE(SetAnsiCodePage(CP_UTF8));
	const std::vector<Contact> utf8 = ReadAll();
	ASSERT_EQ(utf8.size(), 3u);
	// 600 bytes do not: cut at 511 bytes, never inside a character.
	EXPECT_EQ(utf8[2].first, longName.substr(0, 510));
}

// A fax line is no telephone: it never becomes one of the record's numbers (the import would call it), in either
// spelling of its type.
TEST_F(VCardReaderTest, AFaxNumberIsNeverAPhoneNumber)
{
	AddFile("fax.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Fax;Fay;;;\nTEL;TYPE=WORK,FAX:+1 555 0101\n"
	                   "TEL;TYPE=CELL:+1 555 0102\nEND:VCARD\n"
	                   "BEGIN:VCARD\nVERSION:2.1\nN:Old;Otto;;;\nTEL;WORK;FAX:777\nTEL;WORK:778\nTEL;FAX:779\n"
	                   "END:VCARD\n");
	EXPECT_EQ(ReadAll(), (std::vector<Contact>{{"Fay", "Fax", "", "", "", "+1 555 0102", "", "", 0},
	                                           {"Otto", "Old", "", "", "", "", "", "778", 0}}));
}

// An address or number too long for its field is left out rather than cut: a cut one is somebody else's (a SIP
// address would lose its host). Names are cut, as they still name the person.
TEST_F(VCardReaderTest, AnAddressTooLongForItsFieldIsLeftOut)
{
	const std::string user(600, 'u');
	AddFile("long.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Long;Lou;;;\nIMPP:sip:" + user + "@pbx.example\nEMAIL:" + user +
	                        "@mail.example\nTEL;TYPE=CELL:" + std::string(600, '1') +
	                        "\nTEL;TYPE=HOME:42\nEND:VCARD\n");
	EXPECT_EQ(ReadAll(), (std::vector<Contact>{{"Lou", "Long", "", "", "", "", "42", "", 0}}));
}

// Folding over many physical lines, blank and quoted-printable, joins into the whole value.
TEST_F(VCardReaderTest, LinesFoldedManyTimesJoinWhole)
{
	std::string folded = "BEGIN:VCARD\nVERSION:3.0\nN:Fold;";
	std::string first;
	for (int i = 0; i < 20000; ++i) {
		folded += "\n x";
		first += "x";
	}
	folded += ";;;\nEND:VCARD\nBEGIN:VCARD\nVERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:Soft;";
	std::string second;
	for (int i = 0; i < 20000; ++i) {
		folded += "y=\n";
		second += "y";
	}
	folded += ";;;\nEND:VCARD\n";
	AddFile("folded.vcf", folded);
	const std::vector<Contact> read = ReadAll();
	ASSERT_EQ(read.size(), 2u);
	EXPECT_EQ(read[0].first, first.substr(0, 511));
	EXPECT_EQ(read[1].first, second.substr(0, 511));
	EXPECT_EQ(read[1].last, "Soft");
}

// The start only lists the files: each card is read when it is asked for (an address book of 100 000 cards read
// at the start held the window for a second before the import's progress showed), and a second first reads the
// files again.
TEST_F(VCardReaderTest, EachCardIsReadWhenItIsAskedForNotAllAtTheStart)
{
	const auto card = [](const std::string &first) { return "BEGIN:VCARD\nN:Last;" + first + ";;;\nEND:VCARD\n"; };
	AddFile("a.vcf", card("Ann"));
	AddFile("b.vcf", card("Bea"));
	const int handle = TavOutlook_initialize();
	ASSERT_NE(handle, 0);
	AddFile("a.vcf", card("Ada"));
	OutlookContactRecord record{};
	ASSERT_EQ(TavOutlook_getFirstContact(handle, &record), 1);
	EXPECT_EQ(Field(record, F::FIRST_NAME), "Ada");
	AddFile("b.vcf", card("Bo") + card("Cy"));
	ASSERT_EQ(TavOutlook_getNextContact(handle, &record), 1);
	EXPECT_EQ(Field(record, F::FIRST_NAME), "Bo");
	ASSERT_EQ(TavOutlook_getNextContact(handle, &record), 1);
	EXPECT_EQ(Field(record, F::FIRST_NAME), "Cy");
	EXPECT_EQ(TavOutlook_getNextContact(handle, &record), 0);
	ASSERT_EQ(TavOutlook_getFirstContact(handle, &record), 1);
	EXPECT_EQ(Field(record, F::FIRST_NAME), "Ada");
	TavOutlook_unInitialize(handle);
}

TEST_F(VCardReaderTest, HandlesAndTheirLimits)
{
	AddFixture("v30.vcf");
	OutlookContactRecord record{};
	EXPECT_EQ(TavOutlook_getFirstContact(0, &record), 0);
	EXPECT_EQ(TavOutlook_getNextContact(0, &record), 0);
	TavOutlook_unInitialize(0);

	const int first = TavOutlook_initialize();
	const int second = TavOutlook_initialize();
	ASSERT_NE(first, 0);
	ASSERT_NE(second, 0);
	EXPECT_NE(first, second);
	EXPECT_EQ(TavOutlook_getFirstContact(first, nullptr), 0);
	// Each handle reads on its own; a second first starts again.
	ASSERT_EQ(TavOutlook_getFirstContact(first, &record), 1);
	ASSERT_EQ(TavOutlook_getNextContact(first, &record), 1);
	EXPECT_EQ(Field(record, F::FIRST_NAME), "Pat, Jr.");
	ASSERT_EQ(TavOutlook_getFirstContact(second, &record), 1);
	EXPECT_EQ(Field(record, F::FIRST_NAME), "Ann");
	EXPECT_EQ(TavOutlook_getNextContact(first, &record), 0);
	TavOutlook_unInitialize(first);
	EXPECT_EQ(TavOutlook_getFirstContact(first, &record), 0);
	TavOutlook_unInitialize(second);

	TavOutlook_setContactsFolder((folder / "missing").string().c_str());
	EXPECT_EQ(TavOutlook_initialize(), 0);
}

} // namespace
