// The program's folder, the user's folders and the file calls the program makes.
//
// Paths are wide in the program and UTF-8 on disk. '/' separates folders; a '\\' in a path the program builds
// is read as '/' too. Linux names are case-sensitive while the program spells some of its own files with
// varying case: its own lookups go through ResolvePathIgnoringCase.
#pragma once

#include "win/CString.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

// The full path of the running program file (wide, or in the ANSI code page for the A form). Returns the
// characters written without the terminator; 0 on failure; the path is cut to fit as Windows does.
DWORD GetModuleFileNameW(HMODULE module, wchar_t *path, DWORD capacity);
DWORD GetModuleFileNameA(HMODULE module, char *path, DWORD capacity);
// Tests set the path the program believes it runs from (empty restores the real one).
void SetModuleFileNameForTesting(const std::wstring &path);

// The wide path as the file system's UTF-8 bytes, with '\\' read as '/'.
std::string NativePath(const wchar_t *path);
std::string NativePath(const std::wstring &path);
inline std::string NativePath(const CString &path) { return NativePath(path.str()); }

// The existing file or folder whose path equals the given one without regard to case, component by
// component; the given path itself when nothing matches.
std::string ResolvePathIgnoringCase(const std::string &path);
// Every entry of the folder, files and folders alike, whose name equals one of names without regard to case (as
// CString::CompareNoCase compares), each as the folder's path joined with the entry's name, in the order the
// folder lists them. Empty when the folder cannot be read.
std::vector<std::string> FindEntriesIgnoringCase(const std::string &folder, const std::vector<CString> &names);

// CSIDL_LOCAL_APPDATA: $XDG_DATA_HOME, or ~/.local/share. Result S_OK (0) or E_FAIL.
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr long S_OK = 0;
constexpr long E_FAIL = long(0x80004005);
long SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, wchar_t *path);
// $XDG_CONFIG_HOME (or ~/.config) and $XDG_RUNTIME_DIR (or the temporary folder), as UTF-8.
std::string UserConfigFolder();
std::string UserRuntimeFolder();

BOOL CreateDirectoryW(const wchar_t *path, void *securityAttributes);
BOOL RemoveDirectoryW(const wchar_t *path);
BOOL DeleteFileW(const wchar_t *path);
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesW(const wchar_t *path);
BOOL PathFileExistsW(const wchar_t *path);

// Writes the bytes to a temporary file beside the path and renames it into place, so no reader ever sees a
// half-written file. Returns false (and leaves the old file) when any step fails.
bool WriteFileAtomically(const std::string &path, const void *data, size_t size, unsigned mode = 0644);
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string &path, std::string &contents);
