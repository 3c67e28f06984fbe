/*
 * Writes, deletes and reads the program's value under the current user's Run key, and tests the
 * system's major version.
 */
#include "core/SystemHelpers.h"

#include "win/Files.h"
#include "win/Kernel.h"
#include "win/Registry.h"

#include <string>

namespace {

const wchar_t runKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char valueName[] = "Orvane";

// Opens the Run key, creating it when absent, with full access so the caller can set or delete the
// value; null on failure.
HKEY createRunKey()
{
	HKEY key = nullptr;
	if (RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
	                    nullptr) != ERROR_SUCCESS)
		return nullptr;
	return key;
}

} // namespace

void AddAutoRun()
{
	HKEY key = createRunKey();
	if (!key)
		return;
	char path[MAX_PATH] = {};
	GetModuleFileNameA(nullptr, path, MAX_PATH);
	const std::string command = std::string("\"") + path + "\"";
	// The size counts the terminating null, as a REG_SZ value needs.
	RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(command.c_str()),
	               DWORD(command.size() + 1));
	RegCloseKey(key);
}

void RemoveAutoRun()
{
	HKEY key = createRunKey();
	if (!key)
		return;
	RegDeleteValueA(key, valueName);
	RegCloseKey(key);
}

bool IsAutoRunEnabled()
{
	HKEY key = nullptr;
	if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
		return false;
	BYTE buffer[1024] = {};
	DWORD size = sizeof(buffer);
	DWORD type = REG_NONE;
	const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, buffer, &size);
	RegCloseKey(key);
	// A value longer than the buffer makes the query fail, so it reads as disabled; an empty text
	// reads as disabled too.
	return result == ERROR_SUCCESS && buffer[0] != 0;
}

bool IsVistaOrLater()
{
	OSVERSIONINFOW info;
	info.dwOSVersionInfoSize = sizeof(info);
	return GetVersionExW(&info) && info.dwMajorVersion > 5;
}
