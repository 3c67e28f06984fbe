// Where the program keeps its own files.
#pragma once

#include <string>

// The folder the program keeps its own files in (skin, language, database, recordings): the folder of its program
// file while the user may write there (a build folder, a copy in a folder of the user's), otherwise, and always
// for an installed program (its folder laid out as <prefix>/bin beside <prefix>/lib/orvane, even where root may
// write to it), "Orvane" in the user's local application data folder, made (private) when missing. So every user
// of an installed program has files of their own. Without a trailing separator.
std::wstring GetProgramFolderW();
