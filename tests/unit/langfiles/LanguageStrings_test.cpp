/*
 * Tests the language catalogue, the INI reader CIniFile, the loader that fills a LanguageStrings
 * table, and GetPrivateProfileStringW. IniTest gives each test a way to write an INI text under a
 * TempHome and get its path back as a CString. Each test writes its file first and then opens or
 * reads it, so the reader always sees the contents just written. The lookup cases pin the parsing
 * rules that the loader and the language files rely on.
 */
#include "core/TextConversions.h"
#include "localisation/IniFile.h"
#include "localisation/LanguageStrings.h"
#include "support/TempHome.h"
#include "win/Profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

using namespace std::string_literals;

namespace {

class IniTest : public testing::Test {
protected:
	// Every call overwrites the same texts.INI, so in the lookup loop each case replaces the
	// previous file before a new CIniFile reads it.
	CString write(const std::string &text)
	{
		const std::string path = home.path("texts.INI");
		WriteTestFile(path, text);
		return CStringFromUtf8(path);
	}
	TempHome home;
};

TEST(LanguageCatalogue, HoldsTheSectionsAndKeysTheProgramReads)
{
	const auto &keys = LanguageCatalogue();
	// The counts per section below add up to exactly 373.
	ASSERT_EQ(keys.size(), 373u);
	std::map<std::wstring, int> perSection;
	std::set<std::wstring> unique;
	for (const LanguageKey &key : keys) {
		++perSection[key.section];
		unique.insert(std::wstring(key.section) + L"/" + key.key.str());
	}
	// If the set is as large as the catalogue, no section/key pair appears twice.
	EXPECT_EQ(unique.size(), 373u);
	const std::map<std::wstring, int> expected = {
	    {L"Info", 3},
	    {L"APP_INSTANCE", 7},
	    {L"MENU_HISTORY", 4},
	    {L"MENU_MAIN", 14},
	    {L"MENU_BLANK", 4},
	    {L"MENU_CONTACTS", 15},
	    {L"MENU_GROUP", 6},
	    {L"MENU_STATUS", 6},
	    {L"DLG_LOGIN", 29},
	    {L"DLG_ABOUT", 4},
	    {L"DLG_AUDIOCODEC", 10},
	    {L"DLG_VIDEOCODEC", 7},
	    {L"DLG_AUDIOSETUP", 11},
	    {L"DLG_VIDEOSETP", 6},
	    {L"DLG_UPDATE", 6},
	    {L"DLG_OPTIONS", 56},
	    {L"CALL_WND", 49},
	    {L"CHAT_WND", 4},
	    {L"CONTACTDETAILS_WND", 20},
	    {L"CONTACTTREE_WND", 14},
	    {L"ONLINE_WND", 6},
	    {L"MAIN_WND", 19},
	    {L"VIDEO_WND", 5},
	    {L"MISC", 9},
	    {L"PAGE_WND", 59},
	};
	// An exact map match also rules out any section not listed here.
	EXPECT_EQ(perSection, expected);
	// Keys are checked one by one: MISC/38004 must be absent because the loader test uses it as an
	// ignored key, and Info/option shows that keys need not be numbers.
	EXPECT_TRUE(unique.count(L"MENU_MAIN/12015"));
	EXPECT_FALSE(unique.count(L"MENU_MAIN/12013"));
	EXPECT_FALSE(unique.count(L"MISC/38004"));
	EXPECT_TRUE(unique.count(L"Info/option"));
}

// One INI text, the section and key asked for, and the value expected back; what labels a failure
// through SCOPED_TRACE.
struct LookupCase {
	const char *what;
	std::string file;
	const wchar_t *section;
	const wchar_t *key;
	std::wstring expected;
};

TEST_F(IniTest, LookupCases)
{
	// The zero-padding cases use the s suffix so that the embedded NUL bytes stay in the
	// std::string; a plain literal would end at the first NUL.
	const std::vector<LookupCase> cases = {
	    {"plain value", "[CALL_WND]\n30013=Failed\n", L"CALL_WND", L"30013", L"Failed"},
	    {"missing key", "[CALL_WND]\n30012=Hang up\n", L"CALL_WND", L"30013", L""},
	    {"missing section", "[MAIN_WND]\n30013=Elsewhere\n", L"CALL_WND", L"30013", L""},
	    {"empty value", "[CALL_WND]\n30013=\n", L"CALL_WND", L"30013", L""},
	    {"section written in lower case", "[call_wnd]\n30013=Found\n", L"CALL_WND", L"30013", L"Found"},
	    {"key differing in case", "[Info]\nLANGUAGE=English\n", L"Info", L"language", L"English"},
	    {"blanks around key and value", "[ CALL_WND ]\n  30013 =  Failed  \r\n", L"CALL_WND", L"30013", L"Failed"},
	    {"quotes keep a trailing blank", "[CALL_WND]\n30022=\"Transfer failed: \"\n", L"CALL_WND", L"30022",
	     L"Transfer failed: "},
	    {"comment lines", "[CALL_WND]\n;30013=No\n30013=Yes\n", L"CALL_WND", L"30013", L"Yes"},
	    {"first of two keys", "[CALL_WND]\n30013=First\n30013=Second\n", L"CALL_WND", L"30013", L"First"},
	    {"key of another section", "[A]\n30013=A\n[CALL_WND]\n30012=B\n", L"CALL_WND", L"30013", L""},
	    {"byte-order mark", "\xEF\xBB\xBF[CALL_WND]\n30013=Marked\n", L"CALL_WND", L"30013", L"Marked"},
	    {"Chinese and Russian", "[X]\n1=注册失败\n2=Ошибка\n", L"X", L"2", L"Ошибка"},
	    {"zero padding ends the text", "[X]\n1=end\n\0\0\0\n2=hidden\n"s, L"X", L"2", L""},
	    {"text before zero padding", "[X]\n1=end\n\0\0\0\n2=hidden\n"s, L"X", L"1", L"end"},
	    {"value with equals sign", "[X]\n1=a=b\n", L"X", L"1", L"a=b"},
	    {"first of two sections", "[X]\n1=a\n[x]\n1=b\n", L"X", L"1", L"a"},
	    {"key only in a second section of the name", "[X]\n1=a\n[X]\n2=b\n", L"X", L"2", L""},
	};
	for (const LookupCase &c : cases) {
		SCOPED_TRACE(c.what);
		CIniFile file(write(c.file));
		// The text is seeded with "before", so each expected empty value shows that a miss with
		// valid arguments empties the text rather than leaving it alone.
		CString text = L"before";
		file.GetString(c.section, c.key, text);
		EXPECT_EQ(text.str(), c.expected);
	}
}

TEST_F(IniTest, LongValuesAreCutTo1023Characters)
{
	// A 1500-character value still reads as found, but only its first 1023 characters are kept.
	CIniFile file(write("[X]\n1=" + std::string(1500, 'v') + "\n"));
	CString text;
	EXPECT_TRUE(file.ReadValue(L"X", L"1", text));
	EXPECT_EQ(text.GetLength(), 1023);
}

TEST_F(IniTest, EmptyArgumentsLeaveTheTextAlone)
{
	CIniFile file(write("[X]\n1=one\n"));
	CString text = L"kept";
	// An empty section or key leaves the text untouched, unlike a missing key, which empties it
	// through GetString.
	file.GetString(L"", L"1", text);
	file.GetString(L"X", L"", text);
	EXPECT_EQ(text.str(), L"kept");
	// ReadValue reports a miss by returning false and does not change the text.
	EXPECT_FALSE(file.ReadValue(L"X", L"2", text));
	EXPECT_EQ(text.str(), L"kept");
	CIniFile none(L"");
	none.GetString(L"X", L"1", text);
	EXPECT_EQ(text.str(), L"kept");
	EXPECT_FALSE(none.SetFileName(L""));
}

TEST_F(IniTest, LoaderFillsTheTableAndIgnoresUnknownKeys)
{
	// Only catalogued keys count toward found: language and 30013 give 2, while 99999 and
	// MISC/38004 are skipped even though the file holds them.
	const CString path =
	    write("[Info]\nlanguage=Test\n[call_wnd]\n30013=Failed\n99999=Unknown\n[MISC]\n38004=Not a key\n");
	LanguageStrings strings;
	int found = -1;
	EXPECT_TRUE(LoadLanguageStrings(path, strings, &found));
	EXPECT_EQ(found, 2);
	EXPECT_EQ(strings.Get(L"CALL_WND", 30013).str(), L"Failed");
	// Get accepts the key as a number or as a string, and it matches the section regardless of
	// case.
	EXPECT_EQ(strings.Get(L"call_wnd", L"30013").str(), L"Failed");
	EXPECT_EQ(strings.Get(L"Info", L"language").str(), L"Test");
	EXPECT_TRUE(strings.Get(L"CALL_WND", 99999).IsEmpty());
	EXPECT_TRUE(strings.Get(L"MISC", 38004).IsEmpty());
	EXPECT_TRUE(strings.Get(L"NO_SECTION", 1).IsEmpty());
}

TEST_F(IniTest, LoaderWithEmptyPathKeepsEveryText)
{
	LanguageStrings strings;
	ASSERT_TRUE(LoadLanguageStrings(write("[CALL_WND]\n30013=Failed\n"), strings));
	// An empty path returns false and keeps the table loaded before.
	EXPECT_FALSE(LoadLanguageStrings(L"", strings));
	EXPECT_EQ(strings.Get(L"CALL_WND", 30013).str(), L"Failed");
}

TEST_F(IniTest, LoaderOfAMissingFileEmptiesEveryText)
{
	LanguageStrings strings;
	ASSERT_TRUE(LoadLanguageStrings(write("[CALL_WND]\n30013=Failed\n"), strings));
	int found = -1;
	// A missing file, unlike an empty path, counts as a load: found is 0 and every earlier text is
	// cleared.
	EXPECT_TRUE(LoadLanguageStrings(CStringFromUtf8(home.path("missing.INI")), strings, &found));
	EXPECT_EQ(found, 0);
	EXPECT_TRUE(strings.Get(L"CALL_WND", 30013).IsEmpty());
}

TEST_F(IniTest, ProfileReaderGivesTheDefaultAndCutsToTheBuffer)
{
	const CString path = write("[X]\n1=abcdef\n");
	wchar_t buffer[4] = {};
	// A buffer of 4 holds 3 characters plus the terminator, so "abcdef" comes back as "abc" with a
	// count of 3.
	EXPECT_EQ(GetPrivateProfileStringW(L"X", L"1", L"", buffer, 4, path), 3u);
	EXPECT_EQ(std::wstring(buffer), L"abc");
	// The default is cut to the buffer in the same way: "dflt" becomes "dfl".
	EXPECT_EQ(GetPrivateProfileStringW(L"X", L"2", L"dflt", buffer, 4, path), 3u);
	EXPECT_EQ(std::wstring(buffer), L"dfl");
	EXPECT_EQ(GetPrivateProfileStringW(L"X", L"2", L"", buffer, 4, path), 0u);
	EXPECT_EQ(std::wstring(buffer), L"");
}

// The reader keeps the file it read last parsed: a file rewritten in between (same name, same size) is read anew,
// and two files asked in turn each give their own values.
TEST_F(IniTest, ProfileReaderSeesAFileChangedBetweenCalls)
{
	const CString path = write("[X]\n1=one\n");
	const std::string other = home.path("other.INI");
	std::ofstream(other) << "[X]\n1=else\n";
	const CString otherPath = CStringFromUtf8(other);
	auto value = [](const CString &file) {
		wchar_t buffer[16] = {};
		// The section is asked for in lower case, while the files write it as [X].
		GetPrivateProfileStringW(L"x", L"1", L"", buffer, 16, file);
		return std::wstring(buffer);
	};
	EXPECT_EQ(value(path), L"one");
	// "one" and "two" have the same length, so the rewritten file keeps its name and its size.
	write("[X]\n1=two\n");
	EXPECT_EQ(value(path), L"two");
	EXPECT_EQ(value(otherPath), L"else");
	EXPECT_EQ(value(path), L"two");
	// Once [X] is gone, the same key reads as empty.
	write("[Y]\n1=two\n");
	EXPECT_EQ(value(path), L"");
}

} // namespace
