/*
 * Provides Windows file calls on POSIX. Wide paths go through NativePath to become UTF-8 with
 * forward slashes and are then passed to stat, mkdir, unlink and the like, with errno mapped to a
 * few SetLastError codes. The program's path comes from /proc/self/exe unless a test override is
 * set. GetProgramFolderW uses the program's folder for data only when that folder is writable and
 * not an installed layout, and otherwise an "Orvane" folder in the user's XDG data folder. The
 * file also resolves paths without regard to case and writes files atomically through a temporary
 * file and a rename.
 */
#include "win/Files.h"

#include "win/CodePage.h"
#include "win/ProgramFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex modulePathLock;
// Empty means no override; guarded by modulePathLock.
std::wstring modulePathOverride;

std::wstring wideFromUtf8(const std::string &text)
{
	if (text.empty())
		return {};
	// Each UTF-8 byte gives at most one wide character, so size + 1 is always room enough; a
	// failed conversion gives an empty string.
	std::wstring out(text.size() + 1, L'\0');
	const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
	out.resize(size_t(n > 0 ? n : 0));
	return out;
}

std::wstring modulePath()
{
	{
		std::lock_guard lock(modulePathLock);
		if (!modulePathOverride.empty())
			return modulePathOverride;
	}
	char buffer[PATH_MAX + 1];
	// readlink does not add a terminator, so only the n bytes returned are used.
	const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
	if (n <= 0)
		return {};
	return wideFromUtf8(std::string(buffer, size_t(n)));
}

std::string homeFolder()
{
	const char *home = std::getenv("HOME");
	// An unset or empty HOME falls back to /tmp.
	return home && *home ? home : "/tmp";
}

std::string environmentFolder(const char *name, const std::string &fallback)
{
	const char *value = std::getenv(name);
	// Only absolute values count, following the XDG rule that relative paths are ignored.
	return value && *value == '/' ? std::string(value) : fallback;
}

// Installed: laid out as the install rules lay it out, the VoIP module's folder beside the program's
// (<prefix>/bin and <prefix>/lib/orvane). Root may write to /usr/bin, yet the files stay in root's data folder.
bool installedLayout(const std::string &folder)
{
	struct stat info {};
	return stat((folder + "/../" ORVANE_VOIP_INSTALL_FOLDER).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// Copies at most capacity - 1 characters, always terminates the buffer and returns the count
// copied. Example: capacity 5 and "/opt/x/prog" give "/opt", return 4 and set
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE, wchar_t *path, DWORD capacity)
{
	if (!path || capacity == 0) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	const std::wstring full = modulePath();
	if (full.empty()) {
		path[0] = 0;
		SetLastError(ERROR_FILE_NOT_FOUND);
		return 0;
	}
	const size_t n = std::min<size_t>(full.size(), capacity - 1);
	full.copy(path, n);
	path[n] = 0;
	SetLastError(n < full.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
	return DWORD(n);
}

DWORD GetModuleFileNameA(HMODULE, char *path, DWORD capacity)
{
	if (!path || capacity == 0) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	const std::wstring full = modulePath();
	// Leaves room for four bytes per wide character. Unlike the wide form, this one sets no last
	// error and does not report a cut-off path.
	std::string ansi(full.size() * 4 + 1, '\0');
	const int n = full.empty() ? 0
	                           : WideCharToMultiByte(CP_ACP, 0, full.c_str(), int(full.size()), ansi.data(),
	                                                 int(ansi.size()), nullptr, nullptr);
	ansi.resize(size_t(n > 0 ? n : 0));
	const size_t copied = std::min<size_t>(ansi.size(), capacity - 1);
	ansi.copy(path, copied);
	path[copied] = 0;
	return DWORD(copied);
}

// An empty path brings back the /proc/self/exe lookup.
void SetModuleFileNameForTesting(const std::wstring &path)
{
	std::lock_guard lock(modulePathLock);
	modulePathOverride = path;
}

// Example: /home/u/app/orvane in a writable folder with no installed layout gives /home/u/app,
// while an installed or read-only program gets $XDG_DATA_HOME/Orvane.
std::wstring GetProgramFolderW()
{
	const std::wstring program = modulePath();
	const size_t slash = program.find_last_of(L'/');
	const std::wstring folder = slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
	const std::string native = NativePath(folder);
	if (slash != std::wstring::npos && !installedLayout(native) &&
	    access(native.empty() ? "/" : native.c_str(), W_OK) == 0)
		return folder;
	const std::string base = environmentFolder("XDG_DATA_HOME", homeFolder() + "/.local/share");
	const std::string own = base + "/Orvane";
	struct stat info {};
	// Parents are made only when the folder is missing, and failures are ignored; the path is
	// returned either way.
	if (stat(own.c_str(), &info) != 0) {
		std::error_code ignored;
		std::filesystem::create_directories(base, ignored);
		mkdir(own.c_str(), 0700);
	}
	return wideFromUtf8(own);
}

// Example: L"C:\\data\\a.txt" becomes "C:/data/a.txt"; only the separators change.
std::string NativePath(const std::wstring &path)
{
	if (path.empty())
		return {};
	std::string out(path.size() * 4 + 1, '\0');
	const int n =
	    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), int(path.size()), out.data(), int(out.size()), nullptr, nullptr);
	out.resize(size_t(n > 0 ? n : 0));
	for (auto &ch : out)
		if (ch == '\\')
			ch = '/';
	return out;
}

std::string NativePath(const wchar_t *path) { return NativePath(std::wstring(path ? path : L"")); }

// Example: "/Home/User/DOCS" resolves to "/home/user/docs" by matching each missing part against
// the entries of the folder found so far, taking the first case-insensitive match in listing
// order. An existing path is returned unchanged, and so is one whose part cannot be matched.
std::string ResolvePathIgnoringCase(const std::string &path)
{
	if (path.empty() || QFileInfo::exists(QString::fromStdString(path)))
		return path;
	const QString given = QString::fromStdString(path);
	const QStringList parts = given.split('/', Qt::SkipEmptyParts);
	QString current = given.startsWith('/') ? QStringLiteral("/") : QStringLiteral(".");
	for (const QString &part : parts) {
		QDir dir(current);
		const QString exact = dir.filePath(part);
		if (QFileInfo::exists(exact)) {
			current = exact;
			continue;
		}
		bool found = false;
		for (const QString &entry :
		     dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
			if (entry.compare(part, Qt::CaseInsensitive) == 0) {
				current = dir.filePath(entry);
				found = true;
				break;
			}
		}
		if (!found)
			return path;
	}
	// QDir(".").filePath adds a "./" prefix that the given relative path did not have.
	if (!given.startsWith('/') && current.startsWith(QStringLiteral("./")))
		current = current.mid(2);
	return current.toStdString();
}

// Looks only at the folder's own entries, not inside subfolders. Each entry is added at most once,
// as a full path in listing order, and a folder that cannot be read gives an empty list.
std::vector<std::string> FindEntriesIgnoringCase(const std::string &folder, const std::vector<CString> &names)
{
	std::vector<std::string> found;
	std::error_code error;
	for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
		const CString file(wideFromUtf8(entry.path().filename().string()));
		for (const CString &name : names)
			if (file.CompareNoCase(name) == 0) {
				found.push_back(entry.path().string());
				break;
			}
	}
	return found;
}

std::string UserConfigFolder() { return environmentFolder("XDG_CONFIG_HOME", homeFolder() + "/.config"); }

std::string UserRuntimeFolder()
{
	// Falls back to TMPDIR, then /tmp.
	const char *tmp = std::getenv("TMPDIR");
	return environmentFolder("XDG_RUNTIME_DIR", tmp && *tmp ? tmp : "/tmp");
}

// Handles only the local and roaming application-data folders; any other id gives E_FAIL.
long SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, wchar_t *path)
{
	if (!path)
		return E_FAIL;
	std::string native;
	if (folder == CSIDL_LOCAL_APPDATA)
		native = environmentFolder("XDG_DATA_HOME", homeFolder() + "/.local/share");
	else if (folder == CSIDL_APPDATA)
		native = UserConfigFolder();
	else
		return E_FAIL;
	const std::wstring wide = wideFromUtf8(native);
	// A longer path is cut to MAX_PATH - 1 characters and still returns S_OK.
	const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
	wide.copy(path, n);
	path[n] = 0;
	return S_OK;
}

BOOL CreateDirectoryW(const wchar_t *path, void *)
{
	const std::string native = NativePath(path);
	if (native.empty() || mkdir(native.c_str(), 0755) != 0) {
		// Any failure other than an existing entry is reported as access denied.
		SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
		return FALSE;
	}
	return TRUE;
}

BOOL RemoveDirectoryW(const wchar_t *path)
{
	const std::string native = NativePath(path);
	return !native.empty() && rmdir(native.c_str()) == 0;
}

BOOL DeleteFileW(const wchar_t *path)
{
	const std::string native = NativePath(path);
	if (native.empty() || unlink(native.c_str()) != 0) {
		SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
		return FALSE;
	}
	return TRUE;
}

// Gives one of three values: a folder, a file the current user can write, or a read-only one.
DWORD GetFileAttributesW(const wchar_t *path)
{
	struct stat info {};
	const std::string native = NativePath(path);
	if (native.empty() || stat(native.c_str(), &info) != 0) {
		SetLastError(ERROR_FILE_NOT_FOUND);
		return INVALID_FILE_ATTRIBUTES;
	}
	if (S_ISDIR(info.st_mode))
		return FILE_ATTRIBUTE_DIRECTORY;
	return access(native.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

BOOL PathFileExistsW(const wchar_t *path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool WriteFileAtomically(const std::string &path, const void *data, size_t size, unsigned mode)
{
	if (path.empty())
		return false;
	// The temporary file sits beside the target, so rename stays on one file system and replaces
	// the target at once; readers see either the old file or the new one.
	std::string temporary = path + ".XXXXXX";
	const int fd = mkstemp(temporary.data());
	if (fd < 0)
		return false;
	bool ok = fchmod(fd, mode) == 0;
	const char *bytes = static_cast<const char *>(data);
	// Writes interrupted by a signal are retried, and a write of zero bytes stops the loop as a
	// failure.
	for (size_t done = 0; ok && done < size;) {
		const ssize_t n = write(fd, bytes + done, size - done);
		if (n < 0 && errno == EINTR)
			continue;
		ok = n > 0;
		done += ok ? size_t(n) : 0;
	}
	// close is checked as well, since a write error can show up only there.
	ok = close(fd) == 0 && ok;
	if (ok && rename(temporary.c_str(), path.c_str()) == 0)
		return true;
	// On any failure the temporary file is removed and the target is left as it was.
	unlink(temporary.c_str());
	return false;
}

// contents is left untouched unless the whole file is read.
bool ReadWholeFile(const std::string &path, std::string &contents)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	std::string out;
	char buffer[65536];
	for (;;) {
		const ssize_t n = read(fd, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			close(fd);
			return false;
		}
		if (n == 0)
			break;
		out.append(buffer, size_t(n));
	}
	close(fd);
	contents = std::move(out);
	return true;
}
