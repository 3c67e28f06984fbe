/*
 * Checks the start-with-login switch in both of its stores. AddAutoRun writes the quoted program
 * path as a REG_SZ value named Orvane under the current user's Run key, and writes a desktop entry
 * whose Exec line holds the same quoted path. RemoveAutoRun deletes both and can be called again
 * with nothing left. IsAutoRunEnabled reads the registry value and treats an empty or over-long
 * value as off. The helpers read and write that value directly, so each test sees exactly what the
 * program stored.
 */
#include "core/SystemHelpers.h"

#include "support/TempHome.h"
#include "win/Files.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <sstream>

namespace {

const wchar_t runKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The stored value, or "<missing>".
std::wstring runValue(DWORD *type = nullptr)
{
	HKEY key = nullptr;
	// A missing key and a missing value both give "<missing>", so a removed entry compares equal
	// to that marker.
	if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
		return L"<missing>";
	wchar_t data[2048] = {};
	// The size is in bytes, 4096 for this buffer, not in characters.
	DWORD size = sizeof(data);
	const LONG result = RegQueryValueExW(key, L"Orvane", nullptr, type, reinterpret_cast<BYTE *>(data), &size);
	RegCloseKey(key);
	return result == ERROR_SUCCESS ? std::wstring(data) : L"<missing>";
}

void setRunValue(const std::string &text)
{
	HKEY key = nullptr;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
	          ERROR_SUCCESS);
	// The byte count includes the terminator, so a 1023-character text stores 1024 bytes.
	ASSERT_EQ(
	    RegSetValueExA(key, "Orvane", 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), DWORD(text.size() + 1)),
	    ERROR_SUCCESS);
	RegCloseKey(key);
}

std::string execLine(const std::string &entry)
{
	std::istringstream in(ReadTestFile(entry));
	for (std::string line; std::getline(in, line);)
		if (line.starts_with("Exec="))
			return line.substr(5);
	return "<none>";
}

} // namespace

TEST(AutoRun, ValueAndAutostartEntryFollowTheCheckBox)
{
	TempHome home;
	const std::string program = home.path("my programs \xc3\xa9/orvane");
	QDir().mkpath(QString::fromStdString(home.path("my programs \xc3\xa9")));
	SetModuleFileNameForTesting(QString::fromStdString(program).toStdWString());
	const std::string entry = home.configHome() + "/autostart/Orvane.desktop";

	EXPECT_FALSE(IsAutoRunEnabled());
	AddAutoRun();
	DWORD type = REG_NONE;
	EXPECT_EQ(runValue(&type), QString::fromStdString("\"" + program + "\"").toStdWString());
	EXPECT_EQ(type, REG_SZ);
	EXPECT_TRUE(IsAutoRunEnabled());
	// The space keeps the path one argument of the desktop entry.
	EXPECT_EQ(execLine(entry), "\"" + program + "\"");

	RemoveAutoRun();
	EXPECT_EQ(runValue(), L"<missing>");
	EXPECT_FALSE(IsAutoRunEnabled());
	EXPECT_FALSE(QFile::exists(QString::fromStdString(entry)));
	RemoveAutoRun(); // nothing left to remove
	EXPECT_FALSE(IsAutoRunEnabled());

	SetModuleFileNameForTesting(L"");
}

TEST(AutoRun, EmptyOrOverlongValuesReadAsNotEnabled)
{
	TempHome home;
	setRunValue("");
	EXPECT_FALSE(IsAutoRunEnabled());
	// 1023 characters plus the terminator fill exactly 1024 bytes, the longest value still read as
	// enabled.
	setRunValue(std::string(1023, 'a'));
	EXPECT_TRUE(IsAutoRunEnabled());
	setRunValue(std::string(1024, 'a'));
	EXPECT_FALSE(IsAutoRunEnabled()) << "with its terminator it no longer fits 1024 bytes";
}

TEST(SystemVersion, ReportsVistaOrLater) { EXPECT_TRUE(IsVistaOrLater()); }
