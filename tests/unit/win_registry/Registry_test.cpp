/*
 * Tests the registry layer: values and keys round-trip with case-insensitive names, ANSI forms
 * convert through the code page, and values persist across processes in a hive file under the
 * config home beside its lock file. An unreadable hive is kept aside, and the Run and sip class
 * keys produce desktop entries that the parser reads back as a desktop would. Cross-process tests
 * rerun this test binary with ORVANE_REGISTRY_CHILD set. The global childMode object is built
 * during static initialisation, acts on that variable and exits before the tests start.
 */
#include "DesktopEntryParser.h"

#include "support/TempHome.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const wchar_t runKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

LONG setText(HKEY key, const wchar_t *name, const std::wstring &text)
{
	// The size counts the terminating NUL: five characters give 12 bytes.
	return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
	                      DWORD((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring readText(HKEY key, const wchar_t *name, LONG *status = nullptr)
{
	DWORD type = 0, size = 0;
	LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
	std::wstring text;
	if (result == ERROR_SUCCESS) {
		// One extra zeroed element guarantees a terminator even if the stored data has none. text
		// then takes everything up to the first NUL; "Line 一" reports 14 bytes, giving 8 elements.
		std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
		result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size);
		// A value of another type is reported as ERROR_INVALID_PARAMETER, even though its bytes
		// were read.
		if (result == ERROR_SUCCESS && type != REG_SZ)
			result = ERROR_INVALID_PARAMETER;
		text = buffer.data();
	}
	if (status)
		*status = result;
	return text;
}

// Writes or reads values from a separate process, so that only the file carries them over.
struct ChildMode {
	ChildMode()
	{
		const char *mode = std::getenv("ORVANE_REGISTRY_CHILD");
		// In a normal run the variable is absent, and the binary goes on to run its tests.
		if (!mode)
			return;
		HKEY key = nullptr;
		if (std::strcmp(mode, "write") == 0) {
			const DWORD number = 0xDEADBEEF;
			const bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
			                                nullptr, &key, nullptr) == ERROR_SUCCESS &&
			                setText(key, L"Greeting", L"h\u00e9llo w\u00f6rld") == ERROR_SUCCESS &&
			                RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number),
			                               sizeof number) == ERROR_SUCCESS;
			// _exit skips the test framework and static destructors, so the exit code, 0 or 1, is
			// all the parent sees.
			_exit(ok ? 0 : 1);
		}
		// The key and value names differ in case from those written, so the lookup from a fresh
		// process must ignore case. Exit code 2 means the key was not found.
		if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\orvane\\TEST", 0, KEY_READ, &key) != ERROR_SUCCESS)
			_exit(2);
		const std::string text = QString::fromStdWString(readText(key, L"greeting")).toStdString();
		std::fputs(text.c_str(), stdout);
		std::fflush(stdout);
		_exit(0);
	}
} childMode;

int runChild(const char *mode, std::string *output = nullptr)
{
	QProcess child;
	QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
	environment.insert("ORVANE_REGISTRY_CHILD", mode);
	child.setProcessEnvironment(environment);
	child.start(QCoreApplication::applicationFilePath(), QStringList());
	// A child that does not finish within 20 seconds, or that crashes, gives -1.
	if (!child.waitForFinished(20000))
		return -1;
	if (output)
		*output = child.readAllStandardOutput().toStdString();
	return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

class Registry : public ::testing::Test {
protected:
	TempHome home;
	void TearDown() override { SetModuleFileNameForTesting(L""); }

	// A program file at a path with the given folder name, so the entries have a real file to point at.
	std::string makeProgram(const std::string &folder)
	{
		const std::string path = home.path("apps/" + folder + "/orvane");
		// The program must exist on disk so that the entries point at a real file.
		WriteTestFile(path, "#!/bin/true\n");
		return path;
	}
	std::string autostartFile() const { return home.configHome() + "/autostart/Orvane.desktop"; }
	std::string sipFile() const { return home.dataHome() + "/applications/orvane-sip.desktop"; }
};

TEST_F(Registry, ValuesRoundTripWithCaseInsensitiveNames)
{
	HKEY key = nullptr;
	DWORD disposition = 0;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\Settings", 0, nullptr, REG_OPTION_NON_VOLATILE,
	                          KEY_ALL_ACCESS, nullptr, &key, &disposition),
	          ERROR_SUCCESS);
	// The first create reports a new key, and the second, spelled in other case, reports an
	// existing one.
	EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
	ASSERT_EQ(setText(key, L"Name", L"Line \u4e00"), ERROR_SUCCESS);
	const DWORD number = 42;
	ASSERT_EQ(RegSetValueExW(key, L"Port", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number),
	          ERROR_SUCCESS);
	// A null name writes the key's default value, which reads back under the empty name.
	ASSERT_EQ(setText(key, nullptr, L"default"), ERROR_SUCCESS);
	ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

	HKEY again = nullptr;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ORVANE\\settings", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
	                          &again, &disposition),
	          ERROR_SUCCESS);
	EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
	EXPECT_EQ(readText(again, L"NAME"), L"Line \u4e00");
	EXPECT_EQ(readText(again, L""), L"default");
	DWORD type = 0, read = 0, size = sizeof read;
	ASSERT_EQ(RegQueryValueExW(again, L"port", nullptr, &type, reinterpret_cast<BYTE *>(&read), &size), ERROR_SUCCESS);
	EXPECT_EQ(type, REG_DWORD);
	EXPECT_EQ(read, 42u);
	EXPECT_EQ(size, 4u);

	// A buffer too small is refused with the size needed, counting the NUL.
	wchar_t small[4] = {};
	size = sizeof small;
	EXPECT_EQ(RegQueryValueExW(again, L"Name", nullptr, &type, reinterpret_cast<BYTE *>(small), &size),
	          ERROR_MORE_DATA);
	// "Line 一" is six characters, plus the NUL makes 7.
	EXPECT_EQ(size, 7 * sizeof(wchar_t));

	LONG status = 0;
	readText(again, L"Missing", &status);
	EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
	EXPECT_EQ(RegDeleteValueW(again, L"name"), ERROR_SUCCESS);
	readText(again, L"Name", &status);
	EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
	EXPECT_EQ(RegDeleteValueW(again, L"name"), ERROR_FILE_NOT_FOUND);
	EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
	// The handle is already closed, so a second close is refused.
	EXPECT_EQ(RegCloseKey(again), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, KeysOpenDeleteAndStaySeparatePerRoot)
{
	HKEY key = nullptr;
	EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
	// A failed open leaves the output handle null.
	EXPECT_EQ(key, nullptr);
	ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"a\\b\\c", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	          ERROR_SUCCESS);
	RegCloseKey(key);
	// A key made under HKEY_CLASSES_ROOT does not appear under HKEY_CURRENT_USER.
	EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"a", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

	HKEY a = nullptr;
	ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"A", 0, KEY_READ, &a), ERROR_SUCCESS);
	EXPECT_EQ(RegDeleteKeyW(a, L"b"), ERROR_ACCESS_DENIED); // still has c
	// Subkey paths are matched without regard to case as well.
	EXPECT_EQ(RegDeleteKeyW(a, L"b\\C"), ERROR_SUCCESS);
	EXPECT_EQ(RegDeleteKeyW(a, L"b\\c"), ERROR_FILE_NOT_FOUND);
	EXPECT_EQ(RegDeleteKeyW(a, L"b"), ERROR_SUCCESS);
	EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"a"), ERROR_SUCCESS);
	// The open handle now names a deleted key.
	EXPECT_EQ(setText(a, L"x", L"y"), ERROR_KEY_DELETED);
	RegCloseKey(a);
	// A pointer that is no handle the registry gave out is refused.
	EXPECT_EQ(RegSetValueExW(reinterpret_cast<HKEY>(&key), L"x", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AnsiFormsConvertThroughTheCodePage)
{
	ASSERT_TRUE(SetAnsiCodePage(CP_WINDOWS_1252));
	HKEY key = nullptr;
	ASSERT_EQ(
	    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xE9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	    ERROR_SUCCESS);
	const char text[] = "na\xEFve";
	EXPECT_EQ(RegSetValueExA(key, "Word", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof text), ERROR_SUCCESS);
	EXPECT_EQ(readText(key, L"Word"), L"na\u00efve");
	char back[16] = {};
	DWORD size = sizeof back, type = 0;
	EXPECT_EQ(RegQueryValueExA(key, "word", nullptr, &type, reinterpret_cast<BYTE *>(back), &size), ERROR_SUCCESS);
	EXPECT_STREQ(back, text);
	// The size returned includes the terminator: five bytes plus NUL make 6.
	EXPECT_EQ(size, sizeof text);
	RegCloseKey(key);
	SetAnsiCodePage(CP_UTF8);
	// Back under UTF-8, the wide name opens the key, which shows that the ANSI name was stored as
	// converted text.
	EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Caf\u00e9", 0, KEY_READ, &key), ERROR_SUCCESS);
	RegCloseKey(key);
}

TEST_F(Registry, ValuesSurviveAProcessRestart)
{
	// The child writes, this process reads and changes a value, and a second child reads the
	// change; only the hive file carries the values between them.
	ASSERT_EQ(runChild("write"), 0);
	HKEY key = nullptr;
	ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\orvane\\test", 0, KEY_READ, &key), ERROR_SUCCESS);
	EXPECT_EQ(readText(key, L"Greeting"), L"h\u00e9llo w\u00f6rld");
	DWORD number = 0, size = sizeof number;
	EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, nullptr, reinterpret_cast<BYTE *>(&number), &size),
	          ERROR_SUCCESS);
	EXPECT_EQ(number, 0xDEADBEEFu);
	ASSERT_EQ(setText(key, L"Greeting", L"changed here"), ERROR_SUCCESS);
	RegCloseKey(key);
	std::string output;
	ASSERT_EQ(runChild("read", &output), 0);
	EXPECT_EQ(output, "changed here");
	// Written by rename: no temporary file is left beside the hive.
	const QStringList files = QDir(QString::fromStdString(home.configHome() + "/Orvane")).entryList(QDir::Files);
	// Only the hive and its lock file are left in the folder.
	EXPECT_EQ(files, QStringList({"registry.json", "registry.lock"}));
}

TEST_F(Registry, UnreadableHiveIsKeptAside)
{
	WriteTestFile(home.configHome() + "/Orvane/registry.json", "{ not json");
	HKEY key = nullptr;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	          ERROR_SUCCESS);
	RegCloseKey(key);
	// The unreadable file's contents are kept unchanged under the new name.
	EXPECT_EQ(ReadTestFile(home.configHome() + "/Orvane/registry.json.unreadable"), "{ not json");
}

// Folder names that would break or extend an unquoted command line.
const char *const awkwardFolders[] = {
    "plain",     "with space",         "q\"uote d\"", "it's",  "dollar $HOME and `tick`",
    "100% sure", "semi;colon & pipe|", "new\nline",   "-dash",
};

TEST_F(Registry, RunValueWritesAndRemovesTheAutostartEntry)
{
	for (const char *folder : awkwardFolders) {
		SCOPED_TRACE(folder);
		const std::string program = makeProgram(folder);
		// The value is quoted as a Windows command line would quote it.
		const std::wstring value = L"\"" + QString::fromStdString(program).toStdWString() + L"\"";
		HKEY key = nullptr;
		ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
		          ERROR_SUCCESS);
		ASSERT_EQ(setText(key, L"Orvane", value), ERROR_SUCCESS);
		const auto entry = ParseDesktopEntryFile(autostartFile());
		ASSERT_TRUE(entry);
		EXPECT_EQ(entry->values.at("Type"), "Application");
		EXPECT_EQ(entry->values.at("Name"), "Orvane");
		ASSERT_TRUE(entry->exec) << entry->values.at("Exec");
		// Exec splits back to exactly the program path as a single argument, whatever characters
		// the folder name holds.
		EXPECT_EQ(*entry->exec, std::vector<std::string>{program});
		// Deleting the value, named here in other case, removes the entry file.
		ASSERT_EQ(RegDeleteValueW(key, L"ORVANE"), ERROR_SUCCESS);
		EXPECT_FALSE(ParseDesktopEntryFile(autostartFile()));
		RegCloseKey(key);
	}
}

TEST_F(Registry, AutostartEntriesOfOthersAreLeftAlone)
{
	WriteTestFile(home.configHome() + "/autostart/other.desktop", "[Desktop Entry]\nType=Application\nExec=other\n");
	HKEY key = nullptr;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	          ERROR_SUCCESS);
	ASSERT_EQ(setText(key, L"Orvane", L"\"" + QString::fromStdString(makeProgram("p")).toStdWString() + L"\""),
	          ERROR_SUCCESS);
	// A name with a path in it stays one file inside the folder.
	ASSERT_EQ(setText(key, L"../../escape", L"\"/bin/true\""), ERROR_SUCCESS);
	// The name is expected to become this single file inside the autostart folder.
	EXPECT_TRUE(ParseDesktopEntryFile(home.configHome() + "/autostart/_.._.._escape.desktop"));
	RegCloseKey(key);
	// Deleting the Run key removes every entry that its values produced and leaves the unrelated
	// file.
	ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, runKey), ERROR_SUCCESS);
	EXPECT_FALSE(ParseDesktopEntryFile(autostartFile()));
	EXPECT_FALSE(ParseDesktopEntryFile(home.configHome() + "/autostart/_.._.._escape.desktop"));
	EXPECT_TRUE(ParseDesktopEntryFile(home.configHome() + "/autostart/other.desktop"));
}

// As the program registers itself for sip: links.
void registerSip(const std::wstring &program)
{
	HKEY key = nullptr;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"sip", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	          ERROR_SUCCESS);
	setText(key, nullptr, L"URL:sip Protocol");
	setText(key, L"URL Protocol", L"");
	RegCloseKey(key);
	ASSERT_EQ(
	    RegCreateKeyExW(HKEY_CLASSES_ROOT, L"sip\\DefaultIcon", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	    ERROR_SUCCESS);
	setText(key, nullptr, program);
	RegCloseKey(key);
	ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"sip\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
	                          &key, nullptr),
	          ERROR_SUCCESS);
	// The "%1" argument of the command comes back in the entry as the %u field code.
	setText(key, nullptr, L"\"" + program + L"\" \"%1\"");
	RegCloseKey(key);
}

TEST_F(Registry, SipProtocolKeysWriteTheSchemeHandlerEntry)
{
	for (const char *folder : awkwardFolders) {
		SCOPED_TRACE(folder);
		const std::string program = makeProgram(folder);
		registerSip(QString::fromStdString(program).toStdWString());
		const auto entry = ParseDesktopEntryFile(sipFile());
		ASSERT_TRUE(entry);
		EXPECT_EQ(entry->values.at("MimeType"), "x-scheme-handler/sip;");
		ASSERT_TRUE(entry->exec) << entry->values.at("Exec");
		EXPECT_EQ(*entry->exec, (std::vector<std::string>{program, "%u"}));
	}
	// Without the command the entry goes; without "URL Protocol" too.
	ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"sip\\shell\\open\\command"), ERROR_SUCCESS);
	EXPECT_FALSE(ParseDesktopEntryFile(sipFile()));
	registerSip(L"/usr/bin/orvane");
	EXPECT_TRUE(ParseDesktopEntryFile(sipFile()));
	HKEY key = nullptr;
	ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"sip", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
	ASSERT_EQ(RegDeleteValueW(key, L"URL Protocol"), ERROR_SUCCESS);
	RegCloseKey(key);
	// Without the "URL Protocol" value, the entry goes as well.
	EXPECT_FALSE(ParseDesktopEntryFile(sipFile()));
}

// Start-up sets the same values at every start: the hive is rewritten only when a value really changes, and the
// desktop entry a set stands for still comes back when it was removed meanwhile.
TEST_F(Registry, SettingAValueToWhatItHoldsLeavesTheHiveFileAlone)
{
	namespace fs = std::filesystem;
	const std::string program = makeProgram("plain");
	registerSip(QString::fromStdString(program).toStdWString());
	const std::string hive = home.configHome() + "/Orvane/registry.json";
	// The time is set an hour back so that any rewrite shows as a later time, even where
	// timestamps are coarse.
	const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
	fs::last_write_time(hive, old);
	fs::remove(sipFile());
	// The same values again: the hive must stay untouched, yet the removed entry file must be
	// written anew.
	registerSip(QString::fromStdString(program).toStdWString());
	EXPECT_EQ(fs::last_write_time(hive), old) << "the same values were written again";
	EXPECT_TRUE(ParseDesktopEntryFile(sipFile())) << "the removed entry did not come back";

	HKEY key = nullptr;
	ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"sip", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
	const DWORD number = 7;
	for (const DWORD type : {DWORD(REG_SZ), DWORD(REG_DWORD)}) {
		SCOPED_TRACE(type);
		fs::last_write_time(hive, old);
		// A new value, another text, the same value under another type: each is a change.
		ASSERT_EQ(type == REG_SZ ? setText(key, L"Probe", L"7")
		                         : RegSetValueExW(key, L"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number),
		                                          sizeof number),
		          ERROR_SUCCESS);
		EXPECT_GT(fs::last_write_time(hive), old);
	}
	fs::last_write_time(hive, old);
	ASSERT_EQ(setText(key, L"Probe", L"8"), ERROR_SUCCESS);
	EXPECT_GT(fs::last_write_time(hive), old);
	RegCloseKey(key);
}

} // namespace
