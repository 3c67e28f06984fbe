// Reads desktop entries the way a desktop does, to check what the registry wrote.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ParsedDesktopEntry {
	std::map<std::string, std::string> values;    // [Desktop Entry] keys, general escapes resolved
	std::optional<std::vector<std::string>> exec; // Exec split into arguments; nullopt when malformed
};

std::optional<ParsedDesktopEntry> ParseDesktopEntryFile(const std::string &path);
