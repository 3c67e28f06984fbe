/*
 * Tests the language files: seven enciphered texts written from the executable's resources into a
 * Language folder under the program folder. They are read back by triple-DES deciphering into a
 * LanguageStrings table and deleted after start-up loads one of them. The fixture sets the module
 * file name inside a temporary home, so the program folder is known. Every load must leave no
 * plain INI file behind, whatever its outcome. The start-up tests drive the application object: it
 * writes all files, loads the language the options name or else the default, then deletes every
 * file.
 */
#include "core/Des.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TextConversions.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "support/TempHome.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Key used only for files these tests encipher themselves. Files the build packs use
// BuildLanguageKey instead.
const DesKey testKey = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67,
                        0x89, 0xAB, 0xCD, 0xEF, 0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};

// Whole blocks of the plain text (padded with line feeds), as the build packs them.
std::string encipher(std::string plain, const DesKey &key = testKey)
{
	// Pads to a multiple of the 8-byte block with line feeds, which read as blank lines. The
	// cipher length then equals the padded plain length.
	while (plain.size() % 8)
		plain += '\n';
	std::string cipher(plain.size(), '\0');
	long produced = 0;
	Des3EncryptBuffer(key, reinterpret_cast<const std::uint8_t *>(plain.data()), long(plain.size()),
	                  reinterpret_cast<std::uint8_t *>(cipher.data()), produced);
	return cipher;
}

// Names of every entry directly in a folder, used to prove no stray plain or temporary file was
// left.
std::set<std::string> filesIn(const std::string &folder)
{
	std::set<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(folder))
		names.insert(entry.path().filename().string());
	return names;
}

// A small INI text with two sections whose values the load tests read back.
const char *const sampleIni =
    "[Info]\nlanguage=Sample\n[DLG_LOGIN]\n20000=Orvane sample\n[CALL_WND]\n30013=Registration failed\n";

class LanguageFilesTest : public testing::Test {
protected:
	// The program folder is program/ inside the temporary home, and the module file name points at
	// a file in it, so code that derives folders from the executable's path lands here. TearDown
	// clears the setting for later tests.
	void SetUp() override
	{
		program = home.path("program/");
		folderNative = program + "Language/Orvane/";
		QDir().mkpath(QString::fromStdString(folderNative));
		// The language folder is passed on with its trailing slash.
		folder = CString(folderNative.c_str());
		SetModuleFileNameForTesting(std::wstring(CString((program + "orvane").c_str()).str()));
	}
	void TearDown() override { SetModuleFileNameForTesting(L""); }

	void place(const std::string &name, const std::string &bytes) { WriteTestFile(folderNative + name, bytes); }

	TempHome home;
	std::string program;
	std::string folderNative;
	CString folder;
	LanguageStrings strings;
};

// Only the seven names are accepted, in any case, and they come back in upper case. An empty name
// maps to SP_CHS. Extensions, paths and trailing spaces give an empty result, so no stored text
// can become a path.
TEST_F(LanguageFilesTest, LanguageNamesAreTheSevenWithoutRegardToCase)
{
	const std::map<std::wstring, std::wstring> cases = {
	    {L"", L"SP_CHS"},
	    {L"SP_ENG", L"SP_ENG"},
	    {L"sp_eng", L"SP_ENG"},
	    {L"Sp_Rus", L"SP_RUS"},
	    {L"SP_POR", L"SP_POR"},
	    {L"SP_XYZ", L""},
	    {L"SP_ENG.txt", L""},
	    {L"../SP_ENG", L""},
	    {L"/tmp/SP_ENG", L""},
	    {L"SP_ENG ", L""},
	    {L"Language/Orvane/SP_CHS", L""},
	};
	for (const auto &[given, expected] : cases)
		EXPECT_EQ(CanonicalLanguageName(CString(given)).str(), expected)
		    << "name \"" << Utf8FromCString(CString(given)) << "\"";
}

// One row of the load table.
struct LoadCase {
	const char *what;
	std::string storedName; // the enciphered file placed in the folder ("" for none)
	std::string storedBytes;
	std::wstring language; // the name the options hold
	bool loads;
};

// File names match without regard to case. Every failing input gives false: an unknown name, a
// path, a missing file, empty or sub-block data, another key, or text that is no INI.
TEST_F(LanguageFilesTest, LoadCases)
{
	const std::string good = encipher(sampleIni);
	const std::vector<LoadCase> cases = {
	    {"empty name means Simplified Chinese", "SP_CHS.txt", good, L"", true},
	    {"name in another case", "SP_ENG.txt", good, L"sp_eng", true},
	    {"file name in another case", "sp_chs.TXT", good, L"SP_CHS", true},
	    {"unknown language", "SP_ENG.txt", good, L"SP_XYZ", false},
	    {"a path instead of a name", "SP_ENG.txt", good, L"../Orvane/SP_ENG", false},
	    {"language whose file was not written", "SP_ENG.txt", good, L"SP_FRE", false},
	    {"empty enciphered file", "SP_CHS.txt", "", L"SP_CHS", false},
	    {"shorter than one block", "SP_CHS.txt", good.substr(0, 7), L"SP_CHS", false},
	    {"enciphered under another key", "SP_CHS.txt", encipher(sampleIni, DesKey{}), L"SP_CHS", false},
	    {"not an INI text", "SP_CHS.txt", encipher(std::string(800, 'x')), L"SP_CHS", false},
	};
	for (const LoadCase &c : cases) {
		SCOPED_TRACE(c.what);
		// Rebuilding the folder drops the previous case's file.
		std::filesystem::remove_all(folderNative);
		QDir().mkpath(QString::fromStdString(folderNative));
		place(c.storedName, c.storedBytes);
		LanguageStrings loaded;
		// The key is passed in, so files made with the test key load here.
		EXPECT_EQ(LoadLanguageFile(folder, CString(c.language), testKey, loaded), c.loads);
		// Get accepts the key as a number or as text.
		if (c.loads) {
			EXPECT_EQ(loaded.Get(L"DLG_LOGIN", 20000).str(), L"Orvane sample");
			EXPECT_EQ(loaded.Get(L"CALL_WND", L"30013").str(), L"Registration failed");
		}
		// Nothing but the enciphered file stays: no plain file, whatever the outcome.
		EXPECT_EQ(filesIn(folderNative), std::set<std::string>{c.storedName});
		// The program folder must hold only Language, so no plain copy lands beside the executable
		// either.
		EXPECT_EQ(filesIn(program), std::set<std::string>{"Language"});
	}
}

// A section missing from the text is no error. All 49 keys from 30000 to 30048 of CALL_WND come
// back empty.
TEST_F(LanguageFilesTest, MissingSectionGivesEmptyTextsAndStillLoads)
{
	place("SP_ENG.txt", encipher("[DLG_LOGIN]\n20000=Orvane\n"));
	ASSERT_TRUE(LoadLanguageFile(folder, L"SP_ENG", testKey, strings));
	EXPECT_EQ(strings.Get(L"DLG_LOGIN", 20000).str(), L"Orvane");
	int empty = 0;
	for (int key = 30000; key <= 30048; ++key)
		empty += strings.Get(L"CALL_WND", key).IsEmpty();
	EXPECT_EQ(empty, 49);
}

TEST_F(LanguageFilesTest, BytesAfterTheLastWholeBlockAreIgnored)
{
	// 20040 bytes of text whose last line has no line end, so stray bytes would stick to its value.
	std::string plain = "[PAGE_WND]\n40000=";
	const std::string tail = "\n40054=end";
	// The filler makes the text exactly 20040 bytes, which is 2505 blocks of 8. Enciphering
	// therefore adds no padding, and the cipher ends on a block boundary.
	plain += std::string(20040 - plain.size() - tail.size(), 'a') + tail;
	ASSERT_EQ(plain.size(), 20040u);
	std::string cipher = encipher(plain);
	ASSERT_EQ(cipher.size(), 20040u);
	// Four bytes, less than a block, after the last whole block. If they were kept, they would
	// join the value of the final line.
	cipher += "\x01\x02\x03\x04";
	place("SP_ENG.txt", cipher);
	ASSERT_TRUE(LoadLanguageFile(folder, L"SP_ENG", testKey, strings));
	EXPECT_EQ(strings.Get(L"PAGE_WND", 40054).str(), L"end");
	EXPECT_EQ(strings.Get(L"PAGE_WND", 40000).GetLength(), 1023); // cut as the reader cuts long values
}

// A folder already at the plain file's name stops it from being written. The load then fails and
// leaves the strings empty.
TEST_F(LanguageFilesTest, PlainFileThatCannotBeCreatedFailsTheLoad)
{
	place("SP_CHS.txt", encipher(sampleIni));
	std::filesystem::create_directory(folderNative + "SP_CHS.INI");
	EXPECT_FALSE(LoadLanguageFile(folder, L"SP_CHS", testKey, strings));
	EXPECT_TRUE(strings.Get(L"DLG_LOGIN", 20000).IsEmpty());
}

// A symbolic link at the plain file's name is not written through. The outside file keeps its
// bytes, the load still succeeds, and the link is gone afterwards.
TEST_F(LanguageFilesTest, PlainFileNeverWritesThroughALinkLeftInItsPlace)
{
	const std::string outside = home.path("outside.txt");
	WriteTestFile(outside, "keep");
	std::filesystem::create_symlink(outside, folderNative + "SP_CHS.INI");
	place("SP_CHS.txt", encipher(sampleIni));
	EXPECT_TRUE(LoadLanguageFile(folder, L"SP_CHS", testKey, strings));
	EXPECT_EQ(ReadTestFile(outside), "keep");
	EXPECT_EQ(filesIn(folderNative), std::set<std::string>{"SP_CHS.txt"});
}

// The loader supplies each file's bytes by resource number. Writing stops at the first number the
// loader refuses and returns how many files were written, here three.
TEST_F(LanguageFilesTest, WritingStopsAtTheFirstMissingResource)
{
	const LanguageResourceLoader without279 = [](int number, std::string &bytes) {
		if (number == 279)
			return false;
		bytes = "resource " + std::to_string(number);
		return true;
	};
	EXPECT_EQ(WriteLanguageFiles(folder, without279), 3);
	EXPECT_EQ(filesIn(folderNative), (std::set<std::string>{"SP_ENG.txt", "SP_FRE.txt", "SP_ITA.txt"}));
	// Each written file holds the loader's bytes unchanged.
	EXPECT_EQ(ReadTestFile(folderNative + "SP_FRE.txt"), "resource 277");

	const LanguageResourceLoader emptyChinese = [](int number, std::string &bytes) {
		bytes = number == 335 ? "" : "resource " + std::to_string(number);
		return true;
	};
	std::filesystem::remove_all(folderNative);
	QDir().mkpath(QString::fromStdString(folderNative));
	// An empty resource also ends the writing: four files are made and SP_CHS.txt is not.
	EXPECT_EQ(WriteLanguageFiles(folder, emptyChinese), 4);
	EXPECT_FALSE(std::filesystem::exists(folderNative + "SP_CHS.txt"));
}

// Plain INI files of the seven languages, whatever their case, are removed while writing. A file
// of any other name stays.
TEST_F(LanguageFilesTest, WritingRemovesPlainFilesACrashLeft)
{
	place("SP_ENG.INI", "[DLG_LOGIN]\n20000=left over\n");
	place("sp_chs.ini", "[DLG_LOGIN]\n20000=left over\n");
	place("notes.ini", "not ours");
	EXPECT_EQ(WriteLanguageFiles(folder, EmbeddedLanguageResources()), 7);
	EXPECT_EQ(filesIn(folderNative), (std::set<std::string>{"SP_ENG.txt", "SP_FRE.txt", "SP_ITA.txt", "SP_RUS.txt",
	                                                        "SP_CHS.txt", "SP_SPA.txt", "SP_POR.txt", "notes.ini"}));
}

// Files a crashed start left: one that holds the carried bytes stays as it is (its time too), a damaged or
// empty one is replaced with the carried bytes.
TEST_F(LanguageFilesTest, WritingKeepsAFileWithTheRightBytesAndReplacesADamagedOne)
{
	// expected maps each .txt name to the bytes the executable carries for it.
	const LanguageResourceLoader carried = EmbeddedLanguageResources();
	std::map<std::string, std::string> expected;
	for (const LanguageFile &file : LanguageFiles) {
		std::string bytes;
		ASSERT_TRUE(carried(file.resource, bytes));
		expected[Utf8FromCString(file.name) + ".txt"] = bytes;
	}
	// Four files a crash might leave: one exact, one with its last byte flipped, one empty, and
	// one with its bytes doubled.
	const std::map<std::string, std::function<void(std::string &)>> left = {
	    {"SP_ENG.txt", [](std::string &) {}},                            // as carried
	    {"SP_FRE.txt", [](std::string &b) { b[b.size() - 1] ^= 0x01; }}, // last byte
	    {"SP_ITA.txt", [](std::string &b) { b.clear(); }},               // empty
	    {"SP_RUS.txt", [](std::string &b) { b += b; }},                  // twice over
	};
	// An hour old, so a rewrite shows up as a newer time.
	const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
	for (const auto &[name, change] : left) {
		std::string bytes = expected[name];
		change(bytes);
		place(name, bytes);
		std::filesystem::last_write_time(folderNative + name, old);
	}
	// All seven count as written, whether kept or replaced.
	EXPECT_EQ(WriteLanguageFiles(folder, carried), 7);
	for (const auto &[name, bytes] : expected) {
		SCOPED_TRACE(name);
		std::string onDisk;
		ASSERT_TRUE(ReadWholeFile(folderNative + name, onDisk));
		EXPECT_EQ(onDisk, bytes);
	}
	// The exact file keeps its old time, so it was compared and not rewritten. Each damaged one
	// gets a newer time.
	EXPECT_EQ(std::filesystem::last_write_time(folderNative + "SP_ENG.txt"), old) << "written again";
	for (const char *damaged : {"SP_FRE.txt", "SP_ITA.txt", "SP_RUS.txt"})
		EXPECT_GT(std::filesystem::last_write_time(folderNative + damaged), old) << damaged << " kept";
}

// Places a .txt and an .INI for each language, with one INI in lower case. Deleting must remove
// all of them and nothing else.
TEST_F(LanguageFilesTest, DeleteRemovesAllFourteenWhateverTheirCase)
{
	for (const LanguageFile &file : LanguageFiles) {
		const std::string ascii = Utf8FromCString(file.name);
		place(ascii + ".txt", "x");
		place(ascii == "SP_POR" ? "sp_por.ini" : ascii + ".INI", "x");
	}
	place("SP_ENG.bak", "other");
	DeleteLanguageFilesIn(folder);
	EXPECT_EQ(filesIn(folderNative), std::set<std::string>{"SP_ENG.bak"});
}

// Start-up as the application runs it: write from the executable's resources, load the default language, delete.
TEST_F(LanguageFilesTest, StartUpLoadsTheDefaultLanguageAndLeavesNoFile)
{
	// ExtractLanguageFiles writes all seven from the resources. LoadLanguageThenDeleteFiles loads
	// the default language into theStrings and removes every file.
	CBrindleApp app;
	app.ExtractLanguageFiles(folder);
	EXPECT_EQ(filesIn(folderNative).size(), 7u);
	EXPECT_TRUE(LoadLanguageThenDeleteFiles(app));
	EXPECT_EQ(theStrings().Get(L"DLG_LOGIN", 20000).str(), L"Orvane 软电话");
	EXPECT_EQ(theStrings().Get(L"Info", L"LANGUAGE").str(), L"简体中文");
	EXPECT_TRUE(filesIn(folderNative).empty());
}

// Only SP_ENG.txt is present, not written by ExtractLanguageFiles. The start-up load fails, the
// fixed failure text is checked, and the folder is still emptied.
TEST_F(LanguageFilesTest, StartUpWithoutLanguageFilesFailsWithTheFixedText)
{
	CBrindleApp app;
	place("SP_ENG.txt", encipher(sampleIni, BuildLanguageKey()));
	EXPECT_FALSE(LoadLanguageThenDeleteFiles(app));
	EXPECT_STREQ(LanguageLoadFailedText, L"Load language file failed, Softphone will exit.");
	EXPECT_TRUE(filesIn(folderNative).empty());
}

// The language the options name, as start-up reads it; anything but one of the seven (a damaged setting, a path)
// gives the default language, so no stored name can keep the program from starting. Nothing is left written.
TEST_F(LanguageFilesTest, StartUpLoadsTheLanguageTheOptionsName)
{
	struct Case {
		std::string language;
		bool loads;
		std::wstring title;
	};
	const std::vector<Case> cases = {
	    {"SP_ENG", true, L"Orvane Softphone"},
	    {"sp_rus", true, L"Orvane Softphone"},
	    {"", true, L"Orvane 软电话"},
	    {"SP_DEU", true, L"Orvane 软电话"},
	    {"../../SP_ENG", true, L"Orvane 软电话"},
	    {"SP_ENG/../SP_CHS", true, L"Orvane 软电话"},
	};
	// theOptions is shared state, so its language is saved and restored around the cases.
	const std::string saved = theOptions().Language;
	CBrindleApp app;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.language);
		theOptions().Language = c.language;
		// The files are written again each round, since the load deletes them.
		app.ExtractLanguageFiles(folder);
		EXPECT_EQ(LoadLanguageThenDeleteFiles(app), c.loads);
		if (c.loads) {
			EXPECT_EQ(theStrings().Get(L"DLG_LOGIN", 20000).str(), c.title);
			// A text from another section shows the whole file was loaded, not just the title.
			EXPECT_FALSE(theStrings().Get(L"MENU_STATUS", 16000).IsEmpty());
		}
		EXPECT_TRUE(filesIn(folderNative).empty());
		EXPECT_EQ(filesIn(program), std::set<std::string>{"Language"});
		// No plain file lands in the home folder either.
		EXPECT_EQ(filesIn(home.root()).count("SP_ENG.INI"), 0u);
	}
	theOptions().Language = saved;
}

// Every language the executable carries deciphers under the build's key and yields all its texts.
TEST_F(LanguageFilesTest, EveryShippedLanguageRoundTrips)
{
	// Written from the carried resources and read back with BuildLanguageKey. Each language must
	// fill 373 texts and carry its own title, seven distinct titles in all.
	ASSERT_EQ(WriteLanguageFiles(folder, EmbeddedLanguageResources()), 7);
	std::set<std::wstring> titles;
	for (const LanguageFile &file : LanguageFiles) {
		SCOPED_TRACE(Utf8FromCString(file.name));
		LanguageStrings loaded;
		ASSERT_TRUE(LoadLanguageFile(folder, file.name, BuildLanguageKey(), loaded));
		size_t filled = 0;
		for (size_t i = 0; i < loaded.Count(); ++i)
			filled += !loaded.At(i).IsEmpty();
		EXPECT_EQ(filled, 373u);
		titles.insert(loaded.Get(L"Info", L"language").str());
	}
	EXPECT_EQ(titles.size(), 7u);
	DeleteLanguageFilesIn(folder);
	EXPECT_TRUE(filesIn(folderNative).empty());
}

} // namespace
