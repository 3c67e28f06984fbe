// The main of every test program: GoogleTest, with a Qt application on the offscreen platform for tests that
// need one (created only when tests run, not when they are listed).
#include "support/ChildRole.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
	std::setlocale(LC_ALL, "C.UTF-8");
	testing::InitGoogleTest(&argc, argv);
	if (testing::GTEST_FLAG(list_tests))
		return RUN_ALL_TESTS();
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
extern "C" const char *__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
