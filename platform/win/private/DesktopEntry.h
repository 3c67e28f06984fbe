// Writing XDG desktop entries for the registry values that mean something on the desktop.
#pragma once

#include <string>
#include <vector>

namespace orvane::win {

// Splits a Windows command line into its arguments. The shapes the program writes, "\"program\"" and
// "\"program\" \"%1\"", are taken as they stand so that a Linux path containing '"' stays one argument;
// anything else follows the usual Windows rules.
std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring &commandLine);

// The Exec value for the arguments, quoted per the desktop-entry rules (and '%' doubled); an argument that is
// exactly "%1" becomes the field code %u.
std::string DesktopExecValue(const std::vector<std::string> &arguments);

// A value escaped for a desktop-entry line (\\, \n, \t, \r).
std::string DesktopEscape(const std::string &value);

// Writes (when different) or removes the autostart and sip: entries to match the hive.
struct AutostartEntry {
	std::wstring valueName;
	std::wstring commandLine;
};
void SyncAutostartEntries(const std::vector<AutostartEntry> &entries);
// An empty command line removes the entry.
void SyncSipHandlerEntry(const std::wstring &commandLine);

} // namespace orvane::win
