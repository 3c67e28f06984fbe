/*
 * Reads a desktop entry file the way a desktop would, so tests can check what the registry layer
 * wrote. ParseDesktopEntryFile keeps the keys of the [Desktop Entry] group with their general
 * escapes resolved by unescape. It then splits Exec into arguments with splitExec, which follows
 * the Exec quoting rules and gives nullopt for anything malformed.
 */
#include "DesktopEntryParser.h"

#include "support/TempHome.h"

#include <sstream>
#include <unistd.h>

namespace {

std::string unescape(const std::string &value)
{
	std::string out;
	for (size_t i = 0; i < value.size(); ++i) {
		// A backslash at the very end of the value is kept as it is.
		if (value[i] != '\\' || i + 1 == value.size()) {
			out += value[i];
			continue;
		}
		const char next = value[++i];
		switch (next) {
		case 's':
			out += ' ';
			break;
		case 'n':
			out += '\n';
			break;
		case 't':
			out += '\t';
			break;
		case 'r':
			out += '\r';
			break;
		case '\\':
			out += '\\';
			break;
		// An unknown escape keeps both the backslash and the character, so "\q" stays "\q".
		default:
			out += '\\';
			out += next;
		}
	}
	return out;
}

// The Exec quoting rules: double quotes group, and inside them \" \` \$ \\ stand for the character; outside
// quotes a reserved character is an error. %% is '%'; %u stays as the field code.
std::optional<std::vector<std::string>> splitExec(const std::string &exec)
{
	const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
	std::vector<std::string> out;
	size_t i = 0;
	while (i < exec.size()) {
		// Only a space separates arguments; a tab outside quotes is a reserved character and fails
		// the parse.
		if (exec[i] == ' ') {
			++i;
			continue;
		}
		std::string arg;
		if (exec[i] == '"') {
			++i;
			bool closed = false;
			while (i < exec.size()) {
				const char ch = exec[i++];
				if (ch == '"') {
					closed = true;
					break;
				}
				if (ch == '\\') {
					if (i == exec.size())
						return std::nullopt;
					const char next = exec[i++];
					if (std::string("\"`$\\").find(next) == std::string::npos)
						return std::nullopt;
					arg += next;
					continue;
				}
				if (ch == '`' || ch == '$')
					return std::nullopt;
				arg += ch;
			}
			// The closing quote must end the argument: "a"b fails, while "a" b gives two
			// arguments.
			if (!closed || (i < exec.size() && exec[i] != ' '))
				return std::nullopt;
		} else {
			while (i < exec.size() && exec[i] != ' ') {
				// Reserved characters include the quote and backslash, so a partly quoted argument
				// such as x"y" fails.
				if (reserved.find(exec[i]) != std::string::npos)
					return std::nullopt;
				arg += exec[i++];
			}
		}
		std::string resolved;
		for (size_t j = 0; j < arg.size(); ++j) {
			if (arg[j] == '%' && j + 1 < arg.size() && arg[j + 1] == '%') {
				resolved += '%';
				++j;
			} else if (arg[j] == '%' && arg == "%u") {
				resolved = "%u";
				break;
			} else if (arg[j] == '%') {
				return std::nullopt;
			} else {
				resolved += arg[j];
			}
		}
		out.push_back(resolved);
	}
	return out;
}

} // namespace

std::optional<ParsedDesktopEntry> ParseDesktopEntryFile(const std::string &path)
{
	// A file that does not exist gives nullopt, unlike a file with no [Desktop Entry] group, which
	// gives an empty entry.
	if (access(path.c_str(), F_OK) != 0)
		return std::nullopt;
	std::istringstream in(ReadTestFile(path));
	ParsedDesktopEntry entry;
	std::string line;
	bool inMain = false;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		if (line[0] == '[') {
			// Any later group header turns collection off, so only keys inside the main group are
			// kept.
			inMain = line == "[Desktop Entry]";
			continue;
		}
		const size_t eq = line.find('=');
		if (!inMain || eq == std::string::npos)
			continue;
		// The key is not trimmed, and a repeated key keeps its last value.
		entry.values[line.substr(0, eq)] = unescape(line.substr(eq + 1));
	}
	// Without an Exec key, exec stays nullopt, as it does for a malformed one.
	if (entry.values.count("Exec"))
		entry.exec = splitExec(entry.values["Exec"]);
	return entry;
}
