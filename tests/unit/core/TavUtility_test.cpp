#include "core/TavUtility.h"
#include "core/TextConversions.h"
#include "win/CodePage.h"
#include "win/Files.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {
struct AnsiCodePage {
	explicit AnsiCodePage(UINT cp) { SetAnsiCodePage(cp); }
	~AnsiCodePage() { SetAnsiCodePage(CP_UTF8); }
};
} // namespace

TEST(TavUtility, Base64EncodeBothAlphabets)
{
	TavUtility u;
	struct Case {
		std::string in;
		bool urlSafe;
		std::string out;
	};
	const Case cases[] = {
	    {"abc", true, "YWJj"},
	    {"ab", true, "YWI."},
	    {"a", true, "YQ.."},
	    {"", true, ""},
	    {"ab", false, "YWI="},
	    {"a", false, "YQ=="},
	    {"\xfb\xff\xbf", false, "+/+/"},
	    {"\xfb\xff\xbf", true, "-_-_"},
	    {"foobar", false, "Zm9vYmFy"},
	    {"fooba", true, "Zm9vYmE."},
	};
	for (const auto &c : cases)
		EXPECT_EQ(u.Base64Encode(c.in, c.urlSafe), c.out) << c.in;
	// Never wrapped into lines.
	EXPECT_EQ(u.Base64Encode(std::string(300, 'q'), false).find('\n'), std::string::npos);
}

TEST(TavUtility, Base64DecodeRules)
{
	TavUtility u;
	struct Case {
		std::string in, out;
	};
	const Case cases[] = {
	    {"YWI.", "ab"},           {"YWI=", "ab"},           {"YQ..", "a"},        {"YQ==", "a"}, {"YQ", ""},
	    {"YWJj", "abc"},          {"Y W\nJ j", "abc"}, // characters outside the alphabet are skipped
	    {"-_-_", "\xfb\xff\xbf"}, {"+/+/", "\xfb\xff\xbf"}, {"YWJjZA..", "abcd"}, // pad stops decoding
	};
	for (const auto &c : cases)
		EXPECT_EQ(u.Base64Decode(c.in), c.out) << c.in;
	const std::string limit(102400, 'A');
	EXPECT_EQ(u.Base64Decode(limit).size(), 76800u);
	EXPECT_EQ(u.Base64Decode(limit + "A"), "");
}

TEST(TavUtility, Base64RoundTripsAllBytes)
{
	TavUtility u;
	std::string all;
	for (int i = 0; i < 256; ++i)
		all += char(i);
	for (size_t n = 0; n < 8; ++n) {
		const std::string part = all.substr(n);
		EXPECT_EQ(u.Base64Decode(u.Base64Encode(part, true)), part);
		EXPECT_EQ(u.Base64Decode(u.Base64Encode(part, false)), part);
	}
}

TEST(TavUtility, CompareNoCase)
{
	TavUtility u;
	EXPECT_EQ(u.CompareNoCase("Options", "OPTIONS"), 0);
	EXPECT_EQ(u.CompareNoCase("ab", "abc"), -1);
	EXPECT_EQ(u.CompareNoCase("abc", "ab"), 1);
	EXPECT_EQ(u.CompareNoCase("PCMU", "pcma"), 1);
	EXPECT_EQ(u.CompareNoCase("", ""), 0);
}

TEST(TavUtility, HexBothWays)
{
	TavUtility u;
	unsigned char buffer[16] = {};
	size_t count = sizeof buffer;
	u.HexToBytes("0aFF", buffer, count);
	ASSERT_EQ(count, 2u);
	EXPECT_EQ(buffer[0], 0x0A);
	EXPECT_EQ(buffer[1], 0xFF);
	unsigned char odd[16] = {};
	count = sizeof odd;
	u.HexToBytes("ABC", odd, count);
	ASSERT_EQ(count, 2u);
	EXPECT_EQ(odd[0], 0xAB);
	EXPECT_EQ(odd[1], 0x0C);
	unsigned char small[2] = {};
	count = sizeof small;
	u.HexToBytes("010203", small, count);
	EXPECT_EQ(count, 2u);
	unsigned char cleared[4] = {};
	count = sizeof cleared;
	u.HexToBytes("zz01", cleared, count);
	EXPECT_EQ(count, 2u);
	EXPECT_EQ(cleared[0], 0);
	EXPECT_EQ(cleared[1], 1);
	const unsigned char data[] = {0x00, 0x7F, 0xAB};
	EXPECT_EQ(u.BytesToHex(data, 3), "007FAB");
}

TEST(TavUtility, AnsiAndUtf8)
{
	TavUtility u;
	EXPECT_EQ(u.Utf8ToAnsi("caf\xC3\xA9"), "caf\xC3\xA9");
	EXPECT_EQ(u.Utf8ToAnsi("bad\xC3"), "");
	AnsiCodePage cp(CP_WINDOWS_1252);
	EXPECT_EQ(u.Utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
	EXPECT_EQ(u.Utf8ToAnsi("\xE4\xBD\xA0"), "?");
	EXPECT_EQ(u.AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
}

// The program's files live beside a program the user may write to (a build folder), and in each user's own data
// folder for a program they may not or one laid out as installed, whichever folder the program file is in.
TEST(TavUtility, AppDirectoryBesideAWritableProgramElseInTheUsersDataFolder)
{
	TempHome home;
	const std::string own = home.path("Orvane Phone");
	std::filesystem::create_directories(own);
	SetModuleFileNameForTesting(CStringFromUtf8(own + "/orvane").str());
	TavUtility u;
	std::string folder;
	u.GetAppDirectory(folder, 1);
	EXPECT_EQ(folder, own);
	u.GetAppDirectory(folder, 0);
	EXPECT_EQ(folder, own + "/");
	EXPECT_EQ(TavUtility::GetAppDirectory(), CStringFromUtf8(own + "/").str());

	// A folder the program cannot write: a missing one here (a mode would not stop a test run as root), a
	// read-only installation in the end-to-end test.
	SetModuleFileNameForTesting(L"/nonexistent/usr/bin/orvane");
	const std::string data = home.dataHome() + "/Orvane";
	u.GetAppDirectory(folder, 1);
	EXPECT_EQ(folder, data);
	EXPECT_EQ(TavUtility::GetAppDirectory(), CStringFromUtf8(data + "/").str());
	struct stat info {};
	ASSERT_EQ(stat(data.c_str(), &info), 0) << "made at the first use";
	EXPECT_TRUE(S_ISDIR(info.st_mode));
	EXPECT_EQ(info.st_mode & 0777, 0700u) << "it will hold the database";

	// Installed (bin/ beside lib/orvane/, as under /usr): the user's data folder even where the program's folder
	// may be written to, as /usr/bin by root; a file named so beside bin/ is no installation.
	const std::string prefix = home.path("prefix");
	std::filesystem::create_directories(prefix + "/bin");
	std::filesystem::create_directories(prefix + "/lib");
	WriteTestFile(prefix + "/lib/orvane", "");
	SetModuleFileNameForTesting(CStringFromUtf8(prefix + "/bin/orvane").str());
	u.GetAppDirectory(folder, 1);
	EXPECT_EQ(folder, prefix + "/bin");
	std::filesystem::remove(prefix + "/lib/orvane");
	std::filesystem::create_directories(prefix + "/lib/orvane");
	u.GetAppDirectory(folder, 1);
	EXPECT_EQ(folder, data);

	// Without XDG_DATA_HOME (or with a relative one) it is under each user's home: two users, two folders.
	for (const char *user : {"first", "second"}) {
		SCOPED_TRACE(user);
		const std::string userHome = home.path(user);
		setenv("HOME", userHome.c_str(), 1);
		setenv("XDG_DATA_HOME", "relative/data", 1);
		u.GetAppDirectory(folder, 1);
		EXPECT_EQ(folder, userHome + "/.local/share/Orvane");
		EXPECT_TRUE(std::filesystem::is_directory(folder));
		unsetenv("XDG_DATA_HOME");
		u.GetAppDirectory(folder, 1);
		EXPECT_EQ(folder, userHome + "/.local/share/Orvane");
	}
	SetModuleFileNameForTesting(L"");
}

TEST(TextConversions, RoundTripsAndLoss)
{
	const CString wide(L"Gr\u00FC\u00DFe \u4F60\u597D");
	EXPECT_EQ(Utf8FromCString(wide), "Gr\xC3\xBC\xC3\x9F"
	                                 "e \xE4\xBD\xA0\xE5\xA5\xBD");
	EXPECT_EQ(CStringFromUtf8(Utf8FromCString(wide)), wide);
	EXPECT_EQ(AnsiToWide(WideToAnsi(wide)), wide);
	{
		AnsiCodePage cp(CP_WINDOWS_1252);
		EXPECT_EQ(WideToAnsi(wide), "Gr\xFC\xDF"
		                            "e ??");
		EXPECT_EQ(AnsiToWide(WideToAnsi(wide)), L"Gr\u00FC\u00DFe ??");
		// UTF-8 conversions do not depend on the ANSI code page.
		EXPECT_EQ(CStringFromUtf8(Utf8FromCString(wide)), wide);
	}
	// Long texts are converted whole.
	const CString longText(L'\u00E9', 5000);
	EXPECT_EQ(AnsiToWide(WideToAnsi(longText)), longText);
	EXPECT_EQ(WideToAnsi(CString()), "");
	EXPECT_EQ(AnsiToWide(static_cast<const char *>(nullptr)), L"");
}
