// The program's user-interface texts, addressed by (section, key), filled once at start-up from the chosen
// language file. A text whose key the file lacks is empty.
#pragma once

#include "win/CString.h"

#include <vector>

struct LanguageKey {
	const wchar_t *section;
	CString key;
};

// Every (section, key) the program reads, grouped by section, keys ascending: 371 entries.
const std::vector<LanguageKey> &LanguageCatalogue();

class LanguageStrings {
public:
	LanguageStrings();

	// The text of (section, key); section and key match without regard to case. An unknown pair gives an
	// empty text.
	const CString &Get(const wchar_t *section, const wchar_t *key) const;
	const CString &Get(const wchar_t *section, int key) const;

	// The text of catalogue entry index.
	const CString &At(size_t index) const { return m_texts.at(index); }
	size_t Count() const { return m_texts.size(); }

private:
	friend bool LoadLanguageStrings(const CString &path, LanguageStrings &strings, int *textsFound);
	std::vector<CString> m_texts;
};

// Reads every catalogue key from the INI file into strings (a key the file lacks gives an empty text).
// False only for an empty path. textsFound, when given, receives how many keys had a value.
bool LoadLanguageStrings(const CString &path, LanguageStrings &strings, int *textsFound = nullptr);
// The same into the program-wide table.
bool LoadLanguageStrings(const CString &path);
