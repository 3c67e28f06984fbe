// The registry calls the program makes, over a small file-backed hive.
//
// HKEY_CURRENT_USER and HKEY_CLASSES_ROOT live in one file, $XDG_CONFIG_HOME/Orvane/registry.json, rewritten
// atomically (temporary file, then rename) on every change, so a crash mid-write leaves the previous hive.
// Key and value names compare without regard to case and keep the case they were created with. Values are
// REG_SZ or REG_DWORD. Every call reports its result as a Win32 error code (ERROR_SUCCESS on success).
//
// Two keys also take effect on the desktop:
// - each REG_SZ value under HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Run is an XDG autostart
//   entry in $XDG_CONFIG_HOME/autostart/ (the value's command line, e.g. "\"/path/orvane\"");
// - HKEY_CLASSES_ROOT\sip with a "URL Protocol" value and a default value of sip\shell\open\command is a desktop
//   entry $XDG_DATA_HOME/applications/orvane-sip.desktop handling x-scheme-handler/sip ("%1" becomes the link).
// The entries follow the values: they appear, change and disappear with them.
#pragma once

#include "win/WinTypes.h"

using REGSAM = DWORD;
using PHKEY = HKEY *;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(ULONG_PTR(0x80000000));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(ULONG_PTR(0x80000001));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_CANTWRITE = 1013;

// Opens or creates the sub-key (a '\\'-separated path; empty opens the key itself). *disposition, when given,
// tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. Close the result with RegCloseKey.
LONG RegCreateKeyExW(HKEY key, const wchar_t *subKey, DWORD reserved, wchar_t *keyClass, DWORD options, REGSAM access,
                     void *security, PHKEY result, DWORD *disposition);
LONG RegCreateKeyExA(HKEY key, const char *subKey, DWORD reserved, char *keyClass, DWORD options, REGSAM access,
                     void *security, PHKEY result, DWORD *disposition);
// Opens an existing sub-key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExW(HKEY key, const wchar_t *subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyExA(HKEY key, const char *subKey, DWORD options, REGSAM access, PHKEY result);
// Stores a value (null or empty name: the key's default value). REG_SZ data is text up to its first NUL, its
// size in bytes; REG_DWORD data is 4 bytes. Other types: ERROR_INVALID_PARAMETER.
LONG RegSetValueExW(HKEY key, const wchar_t *name, DWORD reserved, DWORD type, const BYTE *data, DWORD size);
// The A form takes REG_SZ data in the ANSI code page.
LONG RegSetValueExA(HKEY key, const char *name, DWORD reserved, DWORD type, const BYTE *data, DWORD size);
// Reads a value: *type, and the data into data[*size]. A null data asks for the size; a buffer too small gives
// ERROR_MORE_DATA with the size needed in *size (REG_SZ sizes count the terminating NUL). A missing value gives
// ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExW(HKEY key, const wchar_t *name, DWORD *reserved, DWORD *type, BYTE *data, DWORD *size);
// The A form gives REG_SZ data in the ANSI code page.
LONG RegQueryValueExA(HKEY key, const char *name, DWORD *reserved, DWORD *type, BYTE *data, DWORD *size);
LONG RegDeleteValueW(HKEY key, const wchar_t *name);
LONG RegDeleteValueA(HKEY key, const char *name);
// Deletes a sub-key with its values; ERROR_ACCESS_DENIED while it has sub-keys of its own.
LONG RegDeleteKeyW(HKEY key, const wchar_t *subKey);
LONG RegDeleteKeyA(HKEY key, const char *subKey);
LONG RegCloseKey(HKEY key);
