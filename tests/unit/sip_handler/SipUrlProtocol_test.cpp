/*
 * Checks that RegisterSipUrlProtocol writes the sip handler keys under HKEY_CLASSES_ROOT and a
 * desktop entry in the temporary home, each pointing at the module file name the fixture sets. It
 * also checks that registering again after that name changes replaces the old path in both places.
 * The fixture sets the name before each test and clears it afterwards.
 */
#include "settings/SipUrlProtocol.h"
#include "support/TempHome.h"
#include "win/Files.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

namespace {

// Reads a string value, where a null name means the key's default value; a missing key or value
// comes back as a marker text, so a failed expectation shows which one was absent.
std::string readText(const char *path, const char *name)
{
	HKEY key = nullptr;
	if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
		return "<no key>";
	char buffer[1024] = {};
	DWORD size = sizeof buffer, type = 0;
	const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
	RegCloseKey(key);
	if (result != ERROR_SUCCESS)
		return "<no value>";
	EXPECT_EQ(type, REG_SZ);
	return buffer;
}

class SipUrlProtocolTest : public testing::Test {
protected:
	TempHome home;
	// The program path contains a space, which is why the command value must quote it.
	void SetUp() override { SetModuleFileNameForTesting(L"/opt/Orvane Phone/orvane"); }
	void TearDown() override { SetModuleFileNameForTesting(L""); }
};

} // namespace

TEST_F(SipUrlProtocolTest, WritesTheProtocolKeys)
{
	RegisterSipUrlProtocol();
	EXPECT_EQ(readText("sip", nullptr), "URL:sip Protocol");
	EXPECT_EQ(readText("sip", "URL Protocol"), "");
	EXPECT_EQ(readText("sip\\DefaultIcon", nullptr), "/opt/Orvane Phone/orvane");
	EXPECT_EQ(readText("sip\\shell\\open\\command", nullptr), "\"/opt/Orvane Phone/orvane\" \"%1\"");
	// The desktop learns of the handler too.
	const std::string entry = ReadTestFile(home.dataHome() + "/applications/orvane-sip.desktop");
	EXPECT_NE(entry.find("MimeType=x-scheme-handler/sip;"), std::string::npos);
	EXPECT_NE(entry.find("/opt/Orvane Phone/orvane"), std::string::npos);
}

// The second registration overwrites both the keys and the desktop entry, so no trace of the first
// path remains.
TEST_F(SipUrlProtocolTest, RegisteringAgainFollowsAMovedProgram)
{
	RegisterSipUrlProtocol();
	SetModuleFileNameForTesting(L"/usr/local/bin/orvane");
	RegisterSipUrlProtocol();
	EXPECT_EQ(readText("sip\\shell\\open\\command", nullptr), "\"/usr/local/bin/orvane\" \"%1\"");
	EXPECT_EQ(readText("sip\\DefaultIcon", nullptr), "/usr/local/bin/orvane");
	const std::string entry = ReadTestFile(home.dataHome() + "/applications/orvane-sip.desktop");
	EXPECT_EQ(entry.find("/opt/Orvane Phone"), std::string::npos);
}
