/*
 * Builds one fixed catalogue of (section, key) pairs, made of three named Info keys followed by
 * the numeric ranges. Each language text is kept at its catalogue position in a LanguageStrings
 * vector of the same length. Lookups by name go through a map, built on first use, from an
 * upper-cased "section\nkey" address to that position, so case does not matter. Loading fills
 * every slot from the INI file in catalogue order.
 */
#include "localisation/LanguageStrings.h"

#include "core/ProgramObjects.h"
#include "localisation/IniFile.h"

#include <map>
#include <utility>

namespace {

// A section's consecutive numeric keys, both ends included; a section split by a gap appears
// twice.
struct KeyRange {
	const wchar_t *section;
	int first;
	int last;
};

// Numeric keys of every section but Info, in table order.
constexpr KeyRange numericRanges[] = {
    {L"APP_INSTANCE", 37000, 37006},
    {L"MENU_HISTORY", 11000, 11003},
    {L"MENU_MAIN", 12000, 12012},
    {L"MENU_MAIN", 12015, 12015},
    {L"MENU_BLANK", 13000, 13003},
    {L"MENU_CONTACTS", 14000, 14014},
    {L"MENU_GROUP", 15000, 15005},
    {L"MENU_STATUS", 16000, 16005},
    {L"DLG_LOGIN", 20000, 20028},
    {L"DLG_ABOUT", 21000, 21003},
    {L"DLG_AUDIOCODEC", 22000, 22009},
    {L"DLG_VIDEOCODEC", 23000, 23006},
    {L"DLG_AUDIOSETUP", 24000, 24010},
    {L"DLG_VIDEOSETP", 25000, 25005},
    {L"DLG_UPDATE", 26000, 26005},
    {L"DLG_OPTIONS", 27000, 27055},
    {L"CALL_WND", 30000, 30048},
    {L"CHAT_WND", 31000, 31003},
    {L"CONTACTDETAILS_WND", 32000, 32019},
    {L"CONTACTTREE_WND", 33000, 33013},
    {L"ONLINE_WND", 34000, 34005},
    {L"MAIN_WND", 35000, 35018},
    {L"VIDEO_WND", 36000, 36004},
    {L"MISC", 38000, 38003},
    {L"MISC", 38006, 38010},
    {L"PAGE_WND", 40000, 40058},
};

std::vector<LanguageKey> buildCatalogue()
{
	std::vector<LanguageKey> keys;
	for (const wchar_t *key : {L"language", L"option", L"version"})
		keys.push_back({L"Info", CString(key)});
	for (const KeyRange &range : numericRanges)
		for (int key = range.first; key <= range.last; ++key) {
			CString text;
			text.Format(L"%d", key);
			keys.push_back({range.section, text});
		}
	return keys;
}

std::wstring address(const wchar_t *section, const wchar_t *key)
{
	CString upper(section ? section : L"");
	// The newline keeps section and key apart, so two different pairs cannot join into the same
	// address.
	upper += L'\n';
	upper += key ? key : L"";
	upper.MakeUpper();
	return upper.str();
}

const std::map<std::wstring, size_t> &catalogueIndex()
{
	// Built on first use from the catalogue; for a duplicate address, emplace keeps the first
	// index.
	static const std::map<std::wstring, size_t> index = [] {
		std::map<std::wstring, size_t> built;
		const auto &keys = LanguageCatalogue();
		for (size_t i = 0; i < keys.size(); ++i)
			built.emplace(address(keys[i].section, keys[i].key), i);
		return built;
	}();
	return index;
}

// A static empty text lets Get return a reference that outlives the call for unknown pairs.
const CString emptyText;

} // namespace

const std::vector<LanguageKey> &LanguageCatalogue()
{
	static const std::vector<LanguageKey> keys = buildCatalogue();
	return keys;
}

// Sized to the catalogue, so every index the map holds is valid here.
LanguageStrings::LanguageStrings() : m_texts(LanguageCatalogue().size()) {}

const CString &LanguageStrings::Get(const wchar_t *section, const wchar_t *key) const
{
	const auto &index = catalogueIndex();
	const auto found = index.find(address(section, key));
	return found == index.end() ? emptyText : m_texts[found->second];
}

const CString &LanguageStrings::Get(const wchar_t *section, int key) const
{
	CString text;
	text.Format(L"%d", key);
	// Returns a reference into m_texts or emptyText, so the local text going out of scope does no
	// harm.
	return Get(section, text);
}

bool LoadLanguageStrings(const CString &path, LanguageStrings &strings, int *textsFound)
{
	if (textsFound)
		*textsFound = 0;
	if (path.IsEmpty())
		return false;
	CIniFile file(path);
	const auto &keys = LanguageCatalogue();
	for (size_t i = 0; i < keys.size(); ++i) {
		// GetString empties the slot when the file lacks the key, so texts from an earlier load do
		// not remain.
		file.GetString(keys[i].section, keys[i].key, strings.m_texts[i]);
		if (textsFound && !strings.m_texts[i].IsEmpty())
			++*textsFound;
	}
	return true;
}

bool LoadLanguageStrings(const CString &path) { return LoadLanguageStrings(path, theStrings()); }

LanguageStrings &theStrings()
{
	static LanguageStrings strings;
	return strings;
}
