// The language of the system's own windows: the texts of the dialogs and buttons the toolkit draws (file
// dialogs, standard buttons), as SetThreadUILanguage sets them on Windows.
#pragma once

#include "win/WinTypes.h"

using LANGID = WORD;
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return LANGID((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID language) { return WORD(language & 0x3FF); }

constexpr WORD LANG_CHINESE = 0x04;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_SPANISH = 0x0A;
constexpr WORD LANG_FRENCH = 0x0C;
constexpr WORD LANG_ITALIAN = 0x10;
constexpr WORD LANG_PORTUGUESE = 0x16;
constexpr WORD LANG_RUSSIAN = 0x19;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_CHINESE_TRADITIONAL = 0x01;
constexpr WORD SUBLANG_CHINESE_SIMPLIFIED = 0x02;
constexpr WORD SUBLANG_PORTUGUESE_BRAZILIAN = 0x01;
constexpr WORD SUBLANG_PORTUGUESE = 0x02;
constexpr WORD SUBLANG_SPANISH_MODERN = 0x03;

// The system's windows speak the language from now on (their texts come from the toolkit's translations, which
// Debian ships in qttranslations5-l10n). Returns the language, or 0 when it is unknown or its translations are
// missing: the system's windows then speak English. English itself needs no translations.
LANGID SetThreadUILanguage(LANGID language);
