// The seven language files: carried enciphered in the executable, written to the language folder at start,
// the chosen one deciphered into a plain INI file, loaded and every file deleted again.
#pragma once

#include "core/Des.h"
#include "win/CString.h"
#include "win/UiLanguage.h"

#include <functional>
#include <string>

class LanguageStrings;

// What start-up shows when the language cannot be loaded: no other text is available then.
inline constexpr const wchar_t *LanguageLoadFailedText = L"Load language file failed, Softphone will exit.";

struct LanguageFile {
	int resource;        // number of the "LGFILE" resource
	const wchar_t *name; // the language name; the files are name + ".txt" (enciphered) and name + ".INI"
	LANGID language;     // what the texts are written in, for the system's own windows
};

// In the order they are written.
inline constexpr LanguageFile LanguageFiles[] = {
    {276, L"SP_ENG", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)},
    {277, L"SP_FRE", MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT)},
    {278, L"SP_ITA", MAKELANGID(LANG_ITALIAN, SUBLANG_DEFAULT)},
    {279, L"SP_RUS", MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)},
    {335, L"SP_CHS", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
    {280, L"SP_SPA", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN)},
    {284, L"SP_POR", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE)},
};
inline constexpr const wchar_t *DefaultLanguageName = L"SP_CHS";

// The language name as the files spell it, when name is one of the seven without regard to case; an empty
// name gives the default. Anything else (unknown, a path) gives an empty text.
CString CanonicalLanguageName(const CString &name);

// The language folder under the program's folder, ending in a separator, spelt as it exists on disk.
CString LanguageFolder();

// The bytes of a language resource by number; false when missing.
using LanguageResourceLoader = std::function<bool(int resource, std::string &bytes)>;
LanguageResourceLoader EmbeddedLanguageResources();

// Removes plain language files a crashed start left, then writes the seven enciphered files in table order;
// the first missing or empty resource or failed write stops the writing. Returns how many were written.
int WriteLanguageFiles(const CString &folder, const LanguageResourceLoader &resources);

// Deciphers folder/name.txt into folder/name.INI, loads it into strings and removes the INI again. False
// when the name is not a language name, the enciphered file is missing or holds no whole block, a write
// fails, or the text yields none of the program's texts.
bool LoadLanguageFile(const CString &folder, const CString &name, const DesKey &key, LanguageStrings &strings);

// LoadLanguageFile through a private folder of its own under the user's runtime folder, removed again: for a
// start that must leave the program's files alone. The name falls back to the default when it is none of the
// seven.
bool LoadLanguageAside(const CString &name, const DesKey &key, LanguageStrings &strings);

// The system's own windows (the toolkit's dialogs and buttons) speak the language of a language name from now on;
// false when the toolkit has no texts in it.
bool SpeakLanguageInSystemWindows(const CString &name);

// The language to load for a stored name: the name as the files spell it, or the default when it is none of
// the seven, so a damaged setting never keeps the program from starting.
CString LanguageToLoad(const CString &storedName);

// Deletes the seven plain and seven enciphered files in the folder, whatever the case of their names.
void DeleteLanguageFilesIn(const CString &folder);

// The build's language key.
DesKey BuildLanguageKey();
