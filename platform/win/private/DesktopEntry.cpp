/*
 * Turns Windows-style command lines into XDG desktop entries: autostart files in the user's config
 * autostart folder, and a sip: scheme handler under the local application data folder. Each
 * command line is split by SplitWindowsCommandLine, its first argument is turned into a native
 * path, and the result is rendered by DesktopExecValue and then DesktopEscape into an Exec line. A
 * file is rewritten only when its contents change. SyncAutostartEntries also deletes autostart
 * files that are no longer wanted, but only those that carry the run marker line.
 */
#include "win/private/DesktopEntry.h"

#include "win/CodePage.h"
#include "win/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::win {

namespace {

std::string utf8(const std::wstring &text) { return QString::fromStdWString(text).toStdString(); }

// True only for an existing regular file. An empty native path counts as not a file.
bool isFile(const std::wstring &path)
{
	struct stat info {};
	const std::string native = NativePath(path);
	return !native.empty() && stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Windows argument rules. Backslashes are literal unless a quote follows them. Before a quote,
// each pair gives one backslash, and an odd extra one makes the quote literal. For example, a\\\"b
// (three backslashes) gives a\"b. Inside quotes, "" gives one literal quote.
std::vector<std::wstring> splitWindowsRules(const std::wstring &line)
{
	std::vector<std::wstring> out;
	size_t i = 0;
	const size_t n = line.size();
	while (i < n) {
		while (i < n && (line[i] == L' ' || line[i] == L'\t'))
			++i;
		if (i >= n)
			break;
		std::wstring arg;
		bool quoted = false;
		// While inside quotes, spaces and tabs are part of the argument.
		while (i < n && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
			if (line[i] == L'\\') {
				size_t slashes = 0;
				while (i < n && line[i] == L'\\') {
					++slashes;
					++i;
				}
				if (i < n && line[i] == L'"') {
					arg.append(slashes / 2, L'\\');
					if (slashes % 2) {
						arg += L'"';
						++i;
					}
				} else {
					arg.append(slashes, L'\\');
				}
				// The quote after an even run is left in place, so the next pass toggles quoting.
				continue;
			}
			if (line[i] == L'"') {
				if (quoted && i + 1 < n && line[i + 1] == L'"') {
					arg += L'"';
					i += 2;
					continue;
				}
				quoted = !quoted;
				++i;
				continue;
			}
			arg += line[i++];
		}
		// A quoted empty argument ("") is still pushed as an empty string.
		out.push_back(arg);
	}
	return out;
}

// Any shell-special character, or an empty argument, makes the Exec argument quoted.
bool needsQuoting(const std::string &arg)
{
	if (arg.empty())
		return true;
	for (const char ch : arg)
		if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(ch) != std::string_view::npos)
			return true;
	return false;
}

// The desktop-entry Exec field treats % as a field code, so a literal % is written as %%. For
// example, "50%" becomes "50%%".
std::string doublePercent(const std::string &text)
{
	std::string out;
	for (const char ch : text) {
		out += ch;
		if (ch == '%')
			out += '%';
	}
	return out;
}

// Skipping an unchanged file avoids needless writes. The parent folder is created before the
// atomic write, with mode 0644.
void writeIfDifferent(const std::string &path, const std::string &contents)
{
	std::string old;
	if (ReadWholeFile(path, old) && old == contents)
		return;
	QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
	WriteFileAtomically(path, contents.data(), contents.size(), 0644);
}

// Keeps only letters, digits, '-', '_' and '.', replacing every other byte of the UTF-8 name with
// '_'. A leading '.' or an empty name gets a '_' prefix, so "My App!" becomes "My_App_.desktop"
// and ".x" becomes "_.x.desktop".
std::string fileNameFor(const std::wstring &valueName)
{
	std::string name;
	for (const char ch : utf8(valueName)) {
		const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
		                   ch == '-' || ch == '_' || ch == '.';
		name += plain ? ch : '_';
	}
	if (name.empty() || name[0] == '.')
		name.insert(name.begin(), '_');
	return name + ".desktop";
}

// Written as the last line of each autostart file. Its presence after a newline is what marks a
// file as removable.
const char runMarker[] = "X-Orvane-Run-Value=";

// Only the program is converted with NativePath; the other arguments are passed through as UTF-8.
// If the program converts to an empty path, the whole command counts as empty.
std::vector<std::string> execArguments(const std::wstring &commandLine)
{
	std::vector<std::string> arguments;
	const std::vector<std::wstring> parts = SplitWindowsCommandLine(commandLine);
	for (size_t i = 0; i < parts.size(); ++i)
		arguments.push_back(i == 0 ? NativePath(parts[i]) : utf8(parts[i]));
	if (!arguments.empty() && arguments[0].empty())
		arguments.clear();
	return arguments;
}

} // namespace

std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring &commandLine)
{
	const std::wstring &s = commandLine;
	// The six characters " "%1" end the two-argument shape. For example, "/usr/bin/app" "%1"
	// yields {/usr/bin/app, %1}.
	const std::wstring linkSuffix = L"\" \"%1\"";
	// A Linux path may hold '"', which the Windows rules would take apart; the program's own shapes are kept
	// whole when the quoted text names a file (or holds no quote, where both readings agree).
	if (s.size() >= 2 && s.front() == L'"') {
		// The +1 requires the leading quote to come before the suffix.
		if (s.size() >= linkSuffix.size() + 1 &&
		    s.compare(s.size() - linkSuffix.size(), linkSuffix.size(), linkSuffix) == 0) {
			const std::wstring program = s.substr(1, s.size() - linkSuffix.size() - 1);
			if (program.find(L'"') == std::wstring::npos || isFile(program))
				return {program, L"%1"};
		}
		// For the single-argument shape, the outer quotes are stripped: "/opt/a b" gives {/opt/a
		// b}.
		if (s.back() == L'"') {
			const std::wstring program = s.substr(1, s.size() - 2);
			if (program.find(L'"') == std::wstring::npos || isFile(program))
				return {program};
		}
	}
	return splitWindowsRules(s);
}

std::string DesktopExecValue(const std::vector<std::string> &arguments)
{
	std::string out;
	for (const std::string &arg : arguments) {
		if (!out.empty())
			out += ' ';
		// Only an argument that is exactly %1 becomes the URL field code. A %1 embedded in a
		// longer argument is kept literally, with its % doubled.
		if (arg == "%1") {
			out += "%u";
			continue;
		}
		if (!needsQuoting(arg)) {
			out += doublePercent(arg);
			continue;
		}
		std::string quoted = "\"";
		for (const char ch : arg) {
			if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
				quoted += '\\';
			quoted += ch;
		}
		quoted += '"';
		out += doublePercent(quoted);
	}
	return out;
}

std::string DesktopEscape(const std::string &value)
{
	std::string out;
	for (const char ch : value) {
		switch (ch) {
		case '\\':
			out += "\\\\";
			break;
		case '\n':
			out += "\\n";
			break;
		case '\t':
			out += "\\t";
			break;
		case '\r':
			out += "\\r";
			break;
		default:
			out += ch;
		}
	}
	return out;
}

void SyncAutostartEntries(const std::vector<AutostartEntry> &entries)
{
	const std::string folder = UserConfigFolder() + "/autostart";
	std::set<std::string> wanted;
	for (const AutostartEntry &entry : entries) {
		const std::vector<std::string> arguments = execArguments(entry.commandLine);
		// An entry with no name or no runnable program gets no file. Its old file is then removed
		// below if it carries the marker.
		if (entry.valueName.empty() || arguments.empty())
			continue;
		const std::string name = fileNameFor(entry.valueName);
		wanted.insert(name);
		const std::string escapedName = DesktopEscape(utf8(entry.valueName));
		const std::string contents = "[Desktop Entry]\nType=Application\nName=" + escapedName +
		                             "\nExec=" + DesktopEscape(DesktopExecValue(arguments)) +
		                             "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n" + runMarker + escapedName +
		                             "\n";
		writeIfDifferent(folder + "/" + name, contents);
	}
	// Only entries this program wrote (they carry the marker) are removed.
	const QDir dir(QString::fromStdString(folder));
	for (const QString &file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden)) {
		const std::string name = file.toStdString();
		// Files written in this pass are kept, even though they carry the marker.
		if (wanted.count(name))
			continue;
		std::string contents;
		const std::string path = folder + "/" + name;
		if (ReadWholeFile(path, contents) && contents.find(std::string("\n") + runMarker) != std::string::npos)
			unlink(path.c_str());
	}
}

void SyncSipHandlerEntry(const std::wstring &commandLine)
{
	// An empty command line, or a program that converts to an empty path, deletes the handler
	// file. If the data folder can't be found, nothing changes.
	wchar_t dataHome[MAX_PATH] = {};
	if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, dataHome) != S_OK)
		return;
	const std::string path = NativePath(dataHome) + "/applications/orvane-sip.desktop";
	const std::vector<std::string> arguments = execArguments(commandLine);
	if (arguments.empty()) {
		unlink(path.c_str());
		return;
	}
	// The entry's Name is the program's file name without its folder.
	const std::string program = QFileInfo(QString::fromStdString(arguments[0])).fileName().toStdString();
	const std::string contents = "[Desktop Entry]\nType=Application\nName=" + DesktopEscape(program) +
	                             "\nExec=" + DesktopEscape(DesktopExecValue(arguments)) +
	                             "\nMimeType=x-scheme-handler/sip;\nNoDisplay=true\nTerminal=false\n";
	writeIfDifferent(path, contents);
}

} // namespace orvane::win
