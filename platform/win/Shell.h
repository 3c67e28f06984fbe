// Opening files, folders, web pages and mail links with the desktop's handler.
//
// The target goes to the desktop's URL opener (xdg-open) as a single argument, never through a shell: a URL
// (a scheme of two or more letters, "https:", "mailto:") exactly as given, a file or folder as its file:// URL.
// Tests install a recorder in place of the opener.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <string>

// Verbs: null, "open" (any case) and "explore" open the target; others give SE_ERR_NOASSOC. A local path
// (relative ones from directory, or the current folder) that does not exist gives SE_ERR_FNF without opening
// anything. Parameters are recorded but not used: the program opens documents, it does not start programs.
// Success is a value above 32, as on Windows.
HINSTANCE ShellExecuteW(HWND owner, const wchar_t *verb, const wchar_t *file, const wchar_t *parameters,
                        const wchar_t *directory, int show);
// The A form takes its texts in the ANSI code page.
HINSTANCE ShellExecuteA(HWND owner, const char *verb, const char *file, const char *parameters, const char *directory,
                        int show);

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

struct ShellOpenRequest {
	std::wstring verb;       // as given ("" for null)
	std::wstring file;       // as given
	std::wstring parameters; // as given
	std::wstring directory;  // as given
	int show = 0;
	std::string target; // what the opener receives: the URL, or the file:// URL of the path
};

// The recorder answers true when the target "opened"; an empty function restores the desktop's opener.
void SetShellOpenerForTesting(std::function<bool(const ShellOpenRequest &)> opener);
