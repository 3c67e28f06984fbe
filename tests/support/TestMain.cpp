// The main of every test program: GoogleTest, with a Qt application on the offscreen platform for tests that
// need one (created only when tests run, not when they are listed). A program whose environment sets
// ORVANE_TEST_XVFB=1 runs on a real X server instead: a private Xvfb it starts itself, which the processes it
// starts share.
#include "support/ChildRole.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
	std::setlocale(LC_ALL, "C.UTF-8");
	testing::InitGoogleTest(&argc, argv);
	if (testing::GTEST_FLAG(list_tests))
		return RUN_ALL_TESTS();
	static XvfbServer xvfb;
	if (const char *wanted = std::getenv("ORVANE_TEST_XVFB"); wanted && std::strcmp(wanted, "1") == 0) {
		if (!xvfb.start()) {
			std::fprintf(stderr, "%s\n", xvfb.error().c_str());
			return 1;
		}
		setenv("DISPLAY", xvfb.display().c_str(), 1);
		setenv("QT_QPA_PLATFORM", "xcb", 1);
		unsetenv("XAUTHORITY");
		// Child processes of the test program show on this same server.
		unsetenv("ORVANE_TEST_XVFB");
	}
	if (!std::getenv("QT_QPA_PLATFORM"))
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	// Kept alive to the end: Qt's offscreen platform leaks its screen when the application is destroyed,
	// which would drown real reports of the leak checker.
	static QApplication *application = new QApplication(argc, argv);
	(void)application;
	if (const char *role = std::getenv(ChildRoleVariable))
		return RunChildRole(role);
	return RUN_ALL_TESTS();
}

// The leak checker's built-in suppressions: allocations system libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
