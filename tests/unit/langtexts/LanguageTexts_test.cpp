// The seven language sources: complete, well formed, and keeping the forms the program relies on.
#include "core/TextConversions.h"
#include "localisation/LanguageFiles.h"
#include "localisation/LanguageStrings.h"
#include "support/TempHome.h"
#include "win/CodePage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// For example, a file named SP_ENG maps to ORVANE_SOURCE_DIR/resources/language/SP_ENG.ini.
std::string sourcePath(const LanguageFile &file)
{
	return std::string(ORVANE_SOURCE_DIR) + "/resources/language/" + Utf8FromCString(file.name) + ".ini";
}

struct Language {
	std::string name;
	LanguageStrings strings;
};

const std::vector<Language> &languages()
{
	// Every language file is loaded once, on the first call, and kept in LanguageFiles order for
	// all later tests; the loader's result is ignored, so a file that fails to load shows up only
	// as empty texts in the checks that follow.
	static const std::vector<Language> all = [] {
		std::vector<Language> loaded(std::size(LanguageFiles));
		for (size_t i = 0; i < loaded.size(); ++i) {
			loaded[i].name = Utf8FromCString(LanguageFiles[i].name);
			LoadLanguageStrings(CStringFromUtf8(sourcePath(LanguageFiles[i])), loaded[i].strings);
		}
		return loaded;
	}();
	return all;
}

const Language &english()
{
	for (const Language &language : languages())
		if (language.name == "SP_ENG")
			return language;
	// Throwing makes any test that compares against English fail outright instead of comparing
	// with nothing.
	throw std::logic_error("no English");
}

std::string address(size_t index)
{
	// Builds "SECTION/key" for a catalogue index, in the same form the raw file scan below
	// produces.
	const LanguageKey &key = LanguageCatalogue()[index];
	return Utf8FromCString(key.section) + "/" + Utf8FromCString(key.key);
}

// The printf conversions of a text ("%s", "%02d", "%%"), in order.
std::vector<std::string> placeholders(const CString &text)
{
	// Flag, width and length characters after a '%' are skipped, and the run is kept only if it
	// ends in a listed conversion letter; for example, "%02d of %s 100%" gives "%02d" and "%s",
	// while the trailing '%' with nothing after it is dropped.
	const std::string utf8 = Utf8FromCString(text);
	const std::string flags = "-+ 0#.123456789lh";
	std::vector<std::string> found;
	for (size_t i = utf8.find('%'); i != std::string::npos; i = utf8.find('%', i + 1)) {
		size_t end = i + 1;
		while (end < utf8.size() && flags.find(utf8[end]) != std::string::npos)
			++end;
		if (end < utf8.size() && std::string("sdiuxXcSCfgp%").find(utf8[end]) != std::string::npos) {
			found.push_back(utf8.substr(i, end - i + 1));
			// Moving i to end keeps the second '%' of "%%" from starting a new conversion.
			i = end;
		}
	}
	return found;
}

TEST(LanguageTexts, EveryFileIsUtf8WithEveryKeyOnceAndNoOther)
{
	std::set<std::string> catalogue;
	for (size_t i = 0; i < LanguageCatalogue().size(); ++i)
		catalogue.insert(address(i));
	for (const LanguageFile &file : LanguageFiles) {
		SCOPED_TRACE(sourcePath(file));
		const std::string text = ReadTestFile(sourcePath(file));
		ASSERT_FALSE(text.empty());
		// With MB_ERR_INVALID_CHARS the call returns 0 on any invalid UTF-8 byte sequence, so a
		// positive count means the whole file decodes.
		EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0), 0);
		std::string section;
		std::set<std::string> seen;
		size_t start = 0;
		// The lines are split by hand rather than read through the loader, which keeps only the
		// first of two equal keys and would hide a duplicate.
		while (start < text.size()) {
			size_t end = text.find('\n', start);
			if (end == std::string::npos)
				end = text.size();
			const std::string line = text.substr(start, end - start);
			start = end + 1;
			if (line.empty() || line[0] == ';')
				continue;
			if (line[0] == '[') {
				section = line.substr(1, line.find(']') - 1);
				continue;
			}
			// The key is the text before '=' taken verbatim, so a key written with surrounding
			// blanks would not match the catalogue.
			const std::string key = section + "/" + line.substr(0, line.find('='));
			EXPECT_TRUE(catalogue.count(key)) << "unknown key " << key;
			EXPECT_TRUE(seen.insert(key).second) << "key twice " << key;
		}
		// Equality with the catalogue also catches a key that the file lacks.
		EXPECT_EQ(seen, catalogue);
	}
}

TEST(LanguageTexts, NoTextIsEmptyAndPlaceholdersMatchEnglish)
{
	for (const Language &language : languages())
		for (size_t i = 0; i < LanguageCatalogue().size(); ++i) {
			SCOPED_TRACE(language.name + " " + address(i));
			EXPECT_FALSE(language.strings.At(i).IsEmpty());
			// The conversions must match English in order as well as in number, because the
			// program passes the printf arguments in English order.
			EXPECT_EQ(placeholders(language.strings.At(i)), placeholders(english().strings.At(i)));
		}
}

bool endsReadyForWhatFollows(const CString &text)
{
	// Joined directly to a number or a reason: a blank, or a full-width sign that needs none.
	const wchar_t last = text.IsEmpty() ? 0 : text[text.GetLength() - 1];
	// Accepts a blank, a full-width colon or comma, or a CJK ideograph in the range U+4E00 to
	// U+9FFF.
	return last == L' ' || last == L'：' || last == L'，' || (last >= 0x4E00 && last <= 0x9FFF);
}

TEST(LanguageTexts, TextsTheProgramComparesOrJoinsKeepTheirForm)
{
	for (const Language &language : languages()) {
		SCOPED_TRACE(language.name);
		const LanguageStrings &s = language.strings;
		// The send-video switch tells its states apart by caption.
		EXPECT_NE(s.Get(L"VIDEO_WND", 36002), s.Get(L"VIDEO_WND", 36003));
		// The import dialog appends " (*.db)|*.db||" to this description.
		EXPECT_EQ(s.Get(L"CONTACTTREE_WND", 33009).Find(L'|'), -1);
		EXPECT_EQ(s.Get(L"CONTACTTREE_WND", 33009).Find(L"*."), -1);
		// The tray icon tip holds 127 characters.
		EXPECT_LE(s.Get(L"DLG_LOGIN", 20000).GetLength(), 127);
		EXPECT_TRUE(endsReadyForWhatFollows(s.Get(L"CALL_WND", 30015)));
		EXPECT_TRUE(endsReadyForWhatFollows(s.Get(L"CALL_WND", 30022)));
		// The version text must be identical in every language.
		EXPECT_EQ(s.Get(L"Info", L"version"), english().strings.Get(L"Info", L"version"));
		// Apart from those two, no text starts or ends with a blank: the program adds its own.
		for (size_t i = 0; i < LanguageCatalogue().size(); ++i) {
			const CString &text = s.At(i);
			const std::string where = address(i);
			if (where == "CALL_WND/30015" || where == "CALL_WND/30022")
				continue;
			EXPECT_NE(text[0], L' ') << where;
			EXPECT_NE(text[text.GetLength() - 1], L' ') << where;
			EXPECT_EQ(text.Find(L'\t'), -1) << where;
		}
		// Captions of one window that the user tells apart.
		const auto distinct = [&](const wchar_t *section, std::vector<int> keys) {
			std::set<std::wstring> texts;
			for (int key : keys)
				texts.insert(s.Get(section, key).str());
			// Any two captions that coincide shrink the set below the number of keys.
			EXPECT_EQ(texts.size(), keys.size()) << Utf8FromCString(section);
		};
		distinct(L"MENU_STATUS", {16000, 16001, 16002, 16003, 16004, 16005});
		distinct(L"CALL_WND", {30027, 30028, 30029, 30030, 30031});
		distinct(L"MAIN_WND", {35012, 35013, 35014});
		std::set<std::wstring> pages = {s.Get(L"DLG_OPTIONS", 27043).str(), s.Get(L"PAGE_WND", 40048).str(),
		                                s.Get(L"DLG_OPTIONS", 27044).str(), s.Get(L"DLG_OPTIONS", 27045).str(),
		                                s.Get(L"DLG_OPTIONS", 27051).str(), s.Get(L"PAGE_WND", 40049).str(),
		                                s.Get(L"DLG_OPTIONS", 27048).str()};
		// These seven captions come from two sections yet must all differ.
		EXPECT_EQ(pages.size(), 7u);
	}
}

TEST(LanguageTexts, EachLanguageNamesItselfDifferently)
{
	std::set<std::wstring> names;
	for (const Language &language : languages())
		names.insert(language.strings.Get(L"Info", L"language").str());
	// A name shared by two languages would make the set smaller than the number of files.
	EXPECT_EQ(names.size(), std::size(LanguageFiles));
}

TEST(LanguageTexts, TheWarningsAndRefusalsAddedLaterAreTranslatedToo)
{
	const std::pair<const wchar_t *, int> added[] = {{L"APP_INSTANCE", 37005},
	                                                 {L"APP_INSTANCE", 37006},
	                                                 {L"CHAT_WND", 31003},
	                                                 {L"CONTACTDETAILS_WND", 32019},
	                                                 {L"CONTACTTREE_WND", 33013}};
	for (const auto &[section, key] : added) {
		const CString &base = english().strings.Get(section, key);
		// ASSERT stops here, so the inequality below can never pass against an empty English text.
		ASSERT_FALSE(base.IsEmpty()) << Utf8FromCString(section) << "/" << key;
		for (const Language &language : languages())
			if (language.name != "SP_ENG") {
				EXPECT_NE(language.strings.Get(section, key), base)
				    << language.name << " " << Utf8FromCString(section) << "/" << key;
			}
	}
}

TEST(LanguageTexts, EveryOtherLanguageIsTranslatedFromEnglish)
{
	for (const Language &language : languages()) {
		if (language.name == "SP_ENG")
			continue;
		// The bound is 373 / 5 = 74 in integer division, so at most 73 texts may stay identical to
		// English.
		size_t same = 0;
		for (size_t i = 0; i < LanguageCatalogue().size(); ++i)
			same += language.strings.At(i) == english().strings.At(i);
		// Names, numbers and short technical words may stay as they are; most texts may not.
		EXPECT_LT(same, LanguageCatalogue().size() / 5) << language.name;
	}
}

} // namespace
