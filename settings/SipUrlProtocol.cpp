/*
 * Registers the running executable under HKEY_CLASSES_ROOT as the handler of the sip URL scheme.
 * It writes the scheme key with its URL Protocol marker, a DefaultIcon pointing at the executable,
 * and a shell open command that passes the link as one quoted argument.
 */
#include "settings/SipUrlProtocol.h"

#include "win/Files.h"
#include "win/Registry.h"

#include <string>

namespace {

// Stores a text value with its terminating NUL.
void setText(HKEY key, const char *name, const std::string &text)
{
	// The size counts the terminating NUL, so an empty text writes a single byte.
	RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), DWORD(text.size() + 1));
}

bool createKey(const char *path, HKEY &key)
{
	return RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
	                       nullptr) == ERROR_SUCCESS;
}

} // namespace

void RegisterSipUrlProtocol()
{
	char modulePath[MAX_PATH] = {};
	GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
	const std::string program(modulePath);

	HKEY key = nullptr;
	if (!createKey("sip", key))
		return;
	setText(key, nullptr, "URL:sip Protocol");
	setText(key, "URL Protocol", "");
	RegCloseKey(key);

	if (!createKey("sip\\DefaultIcon", key))
		return;
	setText(key, nullptr, program);
	RegCloseKey(key);

	// These two keys are created and closed without any values; they only form the path to the
	// command key.
	for (const char *path : {"sip\\shell", "sip\\shell\\open"}) {
		if (!createKey(path, key))
			return;
		RegCloseKey(key);
	}

	if (!createKey("sip\\shell\\open\\command", key))
		return;
	// For a program at C:\app\a.exe this stores "C:\app\a.exe" "%1", and the shell puts the
	// clicked link in place of %1.
	setText(key, nullptr, "\"" + program + "\" \"%1\"");
	RegCloseKey(key);
}
