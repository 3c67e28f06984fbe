// The system's folder browser and the seam through which tests answer file and folder dialogs.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _ITEMIDLIST;
using ITEMIDLIST = _ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST *;
using PIDLIST_ABSOLUTE = ITEMIDLIST *;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST *;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_USENEWUI = BIF_EDITBOX | BIF_NEWDIALOGSTYLE;

struct BROWSEINFOW {
	HWND hwndOwner = nullptr;
	PCIDLIST_ABSOLUTE pidlRoot = nullptr;
	wchar_t *pszDisplayName = nullptr; // MAX_PATH characters; receives the folder's name
	const wchar_t *lpszTitle = nullptr;
	UINT ulFlags = 0;
	BFFCALLBACK lpfn = nullptr; // not called
	LPARAM lParam = 0;
	int iImage = 0;
};

// Shows the folder browser; the chosen folder, or null when cancelled. Free the result with CoTaskMemFree.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW *info);
// Copies the folder's path (MAX_PATH characters with the terminator); FALSE for a null list.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, wchar_t *path);
// Frees what SHBrowseForFolderW returned; null and foreign pointers are ignored.
void CoTaskMemFree(void *memory);

// What a dialog asked; a test handler answers with the chosen path (nullopt: cancelled).
struct FileDialogRequest {
	enum class Kind { Open, Save, Folder };
	Kind kind = Kind::Open;
	std::wstring title;
	std::wstring initialFolder;
	std::wstring fileName;         // the initial name
	std::wstring defaultExtension; // without the dot
	// (text, patterns) pairs from a filter such as "WAV Files (*.wav)|*.wav||"; patterns separated by ';'
	std::vector<std::pair<std::wstring, std::wstring>> filters;
	DWORD flags = 0;
};
using FileDialogHandler = std::function<std::optional<std::wstring>(const FileDialogRequest &)>;
// Installs the handler that answers every file and folder dialog in place of showing one; empty restores them.
void SetFileDialogHandlerForTesting(FileDialogHandler handler);

namespace orvane::win {
// Asks the handler, or shows the Qt dialog.
std::optional<std::wstring> RunFileDialog(const FileDialogRequest &request);
// Splits a Win32 filter ("text|patterns|text|patterns||").
std::vector<std::pair<std::wstring, std::wstring>> ParseFileDialogFilter(const wchar_t *filter);
} // namespace orvane::win
