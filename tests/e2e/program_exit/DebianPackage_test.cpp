// The Debian package of the build the tests run in: cpack packages it (without building), and the package holds
// the installed files under /usr and names the packages it needs at run time.
#include "support/TempHome.h"

#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The Debian package of the same build: the installed files under /usr, the entry naming /usr/bin/orvane, and
// the packages it needs at run time, those its libraries come from and those loaded without being linked.
TEST(DebianPackage, HoldsTheProgramItsModuleEntryAndIconAndNamesWhatItNeeds)
{
	TempHome home;
	const std::string out = home.path("package");
	const CommandResult pack =
	    RunCommand("cpack -G DEB --config " + Quoted(ORVANE_BINARY_DIR "/CPackConfig.cmake") + " -B " + Quoted(out));
	ASSERT_EQ(pack.status, 0) << pack.output;
	std::string package;
	for (const auto &file : fs::directory_iterator(out))
		if (file.path().extension() == ".deb")
			package = file.path().string();
	ASSERT_FALSE(package.empty()) << pack.output;
	EXPECT_EQ(fs::path(package).filename().string().rfind("orvane_", 0), 0u) << package;

	const CommandResult contents = RunCommand("dpkg-deb --contents " + Quoted(package));
	ASSERT_EQ(contents.status, 0) << contents.output;
	for (const char *file :
	     {"./usr/bin/orvane", "./usr/lib/orvane/liborvane-voip.so", "./usr/share/applications/orvane.desktop",
	      "./usr/share/icons/hicolor/48x48/apps/orvane.png", "./usr/share/icons/hicolor/256x256/apps/orvane.png"})
		EXPECT_NE(contents.output.find(std::string(" ") + file + "\n"), std::string::npos) << file << "\n"
		                                                                                   << contents.output;

	const CommandResult entry = RunCommand("dpkg-deb --fsys-tarfile " + Quoted(package) +
	                                       " | tar -xOf - ./usr/share/applications/orvane.desktop");
	EXPECT_NE(entry.output.find("\nExec=/usr/bin/orvane %u\n"), std::string::npos) << entry.output;

	const CommandResult depends = RunCommand("dpkg-deb --field " + Quoted(package) + " Depends");
	ASSERT_EQ(depends.status, 0) << depends.output;
	for (const char *needed : {"liblinphone10", "libbctoolbox1", "libqt5widgets5", "libqt5multimedia5 ", "libsqlite3-0",
	                           "libc6", "linphone-common", "libqt5multimedia5-plugins", "qttranslations5-l10n",
	                           "fonts-dejavu-core", "fonts-wqy-microhei"})
		EXPECT_NE(depends.output.find(needed), std::string::npos) << needed << " in " << depends.output;
}

} // namespace
