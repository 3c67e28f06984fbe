// The skin painter's id lists (resources/skin/ids.txt, resources/menus/ids.txt), the header written from them
// and the menus it puts the numbers into.
#include "IdList.h"
#include "MenuWriter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Fixture over a temporary folder that QTemporaryDir removes when the fixture goes. write makes
// any parent folders, replaces the file's bytes and returns its full path. read gives empty bytes
// for a file that cannot be opened.
class IdListsTest : public ::testing::Test {
protected:
	QTemporaryDir dir;

	QString write(const QString &name, const QByteArray &bytes)
	{
		const QString path = dir.filePath(name);
		// Making the parent first lets names such as menus/ids.txt be written before their folder
		// exists.
		QDir().mkpath(QFileInfo(path).path());
		QFile file(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(bytes);
		return path;
	}
	QByteArray read(const QString &name) const
	{
		QFile file(dir.filePath(name));
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}
};

TEST_F(IdListsTest, ReadsNamesAndNumbersInTheirOrder)
{
	// Comment lines, blank lines and surrounding spaces or tabs are skipped. Entries keep file
	// order rather than number order, as IDC_BTN_OK 1126 coming before IDC_BTN_MIN 1001 shows.
	const QString path = write("ids.txt", "# comment\n\nIDW_MAIN  1000\n  IDC_BTN_OK\t1126  \nIDC_BTN_MIN 1001\n");
	QVector<IdEntry> ids;
	QString error;
	// The two numbers are the lowest and highest allowed id, both inclusive.
	ASSERT_TRUE(ReadIdList(path, 1000, 32767, ids, error)) << error.toStdString();
	ASSERT_EQ(ids.size(), 3);
	EXPECT_EQ(ids[0].name, "IDW_MAIN");
	EXPECT_EQ(ids[0].number, 1000);
	EXPECT_EQ(ids[1].name, "IDC_BTN_OK");
	EXPECT_EQ(ids[1].number, 1126);
	EXPECT_EQ(ids[2].name, "IDC_BTN_MIN");
	EXPECT_EQ(ids[2].number, 1001);
}

// Each number is written beside its name, not given by position. A line added in the middle
// therefore leaves every earlier name with the same number.
TEST_F(IdListsTest, InsertingALineRenumbersNothing)
{
	QVector<IdEntry> before, after;
	QString error;
	ASSERT_TRUE(ReadIdList(write("a.txt", "IDW_MAIN 1000\nIDC_A 1001\nIDC_B 1002\n"), 1000, 32767, before, error));
	ASSERT_TRUE(
	    ReadIdList(write("b.txt", "IDW_MAIN 1000\nIDC_NEW 1003\nIDC_A 1001\nIDC_B 1002\n"), 1000, 32767, after, error));
	for (const IdEntry &old : before) {
		const auto same =
		    std::find_if(after.cbegin(), after.cend(), [&](const IdEntry &e) { return e.name == old.name; });
		ASSERT_NE(same, after.cend()) << old.name.toStdString();
		EXPECT_EQ(same->number, old.number) << old.name.toStdString();
	}
}

TEST_F(IdListsTest, RejectsABadListNamingTheLine)
{
	const struct {
		const char *list;
		const char *message;
	} cases[] = {
	    {"IDW_MAIN 1000\nIDW_MAIN 1001\n", "ids.txt:2: IDW_MAIN listed twice"},
	    {"IDW_MAIN 1000\nIDC_OTHER 1000\n", "ids.txt:2: IDC_OTHER already has number 1000"},
	    {"IDW_MAIN\n", "ids.txt:1: expected a name and its number"},
	    {"IDW_MAIN 10x0\n", "ids.txt:1: expected a name and its number"},
	    {"IDW_MAIN 1000 1001\n", "ids.txt:1: expected a name and its number"},
	    {"1000 IDW_MAIN\n", "ids.txt:1: expected a name and its number"},
	    {"# top\nIDW_MAIN 999\n", "ids.txt:2: 999 is outside 1000 to 32767"},
	    {"IDW_MAIN 32768\n", "ids.txt:1: 32768 is outside 1000 to 32767"},
	    {"IDW_MAIN 99999999999999\n", "ids.txt:1: expected a name and its number"},
	};
	for (const auto &c : cases) {
		QVector<IdEntry> ids;
		QString error;
		EXPECT_FALSE(ReadIdList(write("ids.txt", c.list), 1000, 32767, ids, error)) << c.list;
		// Only the end of the message is compared, so whatever precedes the file name is left out
		// of the check.
		EXPECT_TRUE(error.endsWith(QString::fromLatin1(c.message))) << c.list << " gave " << error.toStdString();
	}
	QVector<IdEntry> ids;
	QString error;
	// A file that cannot be opened fails with a "cannot read" message before any line is checked.
	EXPECT_FALSE(ReadIdList(dir.filePath("missing.txt"), 0, 1, ids, error));
	EXPECT_TRUE(error.startsWith("cannot read ")) << error.toStdString();
}

TEST_F(IdListsTest, HeaderHoldsTheEnumAndTheNameTable)
{
	// The arguments are the entries, the list path written into the header's first comment, and
	// the namespace. Entries appear in the given order, both as enum members and in the Names
	// table that pairs each name with its enum value.
	const QByteArray header = IdHeader({{"IDW_MAIN", 1000}, {"IDC_BTN_OK", 1126}}, "resources/skin/ids.txt", "SkinIds");
	EXPECT_EQ(header,
	          "// Written by the skin painter from resources/skin/ids.txt; change the ids there.\n"
	          "#pragma once\n\nnamespace SkinIds\n{\n\nenum Id : unsigned int {\n"
	          "\tIDW_MAIN = 1000,\n\tIDC_BTN_OK = 1126,\n};\n\n"
	          "struct Name {\n\tconst char *name;\n\tunsigned int number;\n};\n\n"
	          "inline constexpr Name Names[] = {\n\t{\"IDW_MAIN\", IDW_MAIN},\n\t{\"IDC_BTN_OK\", IDC_BTN_OK},\n};\n\n"
	          "} // namespace SkinIds\n");
}

// WriteFileIfChanged compares the bytes first and leaves an equal file untouched, so its
// modification time stays a day old. Different bytes replace the file.
TEST_F(IdListsTest, AnUnchangedFileIsNotWrittenAgain)
{
	const QString path = write("out.h", "same");
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::ReadWrite));
	// A day back, so any rewrite would show as a clearly newer time.
	const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
	ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
	file.close();
	ASSERT_TRUE(WriteFileIfChanged(path, "same"));
	EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch()) << "dependants stay built";
	ASSERT_TRUE(WriteFileIfChanged(path, "other"));
	EXPECT_EQ(read("out.h"), "other");
}

// A menu file is named after its menu id, here IDR_MENU_MAIN.menu, and is written out under that
// id's number as 130.menu. Inside, only item names are replaced by their numbers. Comments,
// indentation, escaped quotes and non-ASCII text are kept. A qrc file lists each output under the
// /MENU prefix with the number as its alias, and the menu header gets the ids in list order.
TEST_F(IdListsTest, MenusGetTheNumbersOfTheirNames)
{
	write("menus/ids.txt", "IDR_MENU_MAIN 130\nID_EXIT 32774\nID_LANGUAGE_ENGLISH 32844\n");
	const QByteArray menu = "# Main menu\nPOPUP \"Main\"\n\tPOPUP \"Language\"\n\t\tMENUITEM ID_LANGUAGE_ENGLISH "
	                        "\"English\" CHECKED\n\tEND\n\tSEPARATOR\n\tMENUITEM ID_EXIT \"&Exit \\\"ç\\\"\"\nEND\n";
	write("menus/IDR_MENU_MAIN.menu", menu);
	QString error;
	ASSERT_TRUE(WriteMenus(dir.filePath("menus"), dir.filePath("out"), dir.filePath("out/MenuIds.h"), error))
	    << error.toStdString();
	QByteArray expected = menu;
	expected.replace("ID_LANGUAGE_ENGLISH", "32844").replace("ID_EXIT", "32774");
	EXPECT_EQ(read("out/130.menu"), expected) << "only the names change";
	EXPECT_EQ(read("out/menus.qrc"),
	          "<RCC>\n<qresource prefix=\"/MENU\">\n\t<file alias=\"130\">130.menu</file>\n</qresource>\n</RCC>\n");
	EXPECT_TRUE(read("out/MenuIds.h").contains("\tIDR_MENU_MAIN = 130,\n\tID_EXIT = 32774,\n"));
	EXPECT_TRUE(read("out/MenuIds.h").contains("namespace MenuIds"));
}

// A menu item must be a listed name, and a bare number is refused even when it is a listed number.
// A menu file whose own name is unlisted is refused without a line number.
TEST_F(IdListsTest, AMenuWithAnUnknownNameIsRefused)
{
	write("menus/ids.txt", "IDR_MENU_MAIN 130\nID_EXIT 32774\n");
	const struct {
		const char *file;
		const char *menu;
		const char *message;
	} cases[] = {
	    {"IDR_MENU_MAIN.menu", "POPUP \"Main\"\n\tMENUITEM ID_QUIT \"Quit\"\nEND\n",
	     "IDR_MENU_MAIN.menu:2: ID_QUIT is not in ids.txt"},
	    {"IDR_MENU_MAIN.menu", "POPUP \"Main\"\n\tMENUITEM 32774 \"Exit\"\nEND\n",
	     "IDR_MENU_MAIN.menu:2: 32774 is not in ids.txt"},
	    {"IDR_MENU_OTHER.menu", "POPUP \"Other\"\nEND\n",
	     "IDR_MENU_OTHER.menu: the menu IDR_MENU_OTHER is not in ids.txt"},
	};
	for (const auto &c : cases) {
		// Each case starts from a fresh menus folder, so an earlier case's menu file adds no error
		// of its own.
		QDir(dir.filePath("menus")).removeRecursively();
		write("menus/ids.txt", "IDR_MENU_MAIN 130\nID_EXIT 32774\n");
		write(QStringLiteral("menus/%1").arg(c.file), c.menu);
		QString error;
		EXPECT_FALSE(WriteMenus(dir.filePath("menus"), dir.filePath("out"), dir.filePath("out/MenuIds.h"), error))
		    << c.menu;
		EXPECT_TRUE(error.endsWith(QString::fromLatin1(c.message))) << error.toStdString();
	}
}

} // namespace
