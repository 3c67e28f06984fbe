/*
 * Exercises the TavSQL wrapper over a database file: Open and Close, Exec with and without a row
 * callback, Query into a cell table that FreeTable releases, TableExists, and the SqlFormat and
 * SqlQuote quoting helpers. Each test gets its own temporary home and database path from the
 * fixture. Several tests pin down how the object remembers its path. After Close, the next
 * statement reopens the last good file. After a failed Open, the path stays but statements fail
 * until that file is opened again explicitly.
 */
#include "core/TavSQL.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Exec row callback that copies every column of a row into the vector passed as argument. A NULL
// column becomes "<null>" so it can be told apart from an empty text. Returning 0 lets the
// statement continue.
int collect(void *argument, int columns, char **values, char **)
{
	auto *rows = static_cast<std::vector<std::vector<std::string>> *>(argument);
	std::vector<std::string> row;
	for (int c = 0; c < columns; ++c)
		row.push_back(values[c] ? values[c] : "<null>");
	rows->push_back(row);
	return 0;
}

// Row callback that returns nonzero at the first row, which Exec must report as a failure.
int abortAtOnce(void *, int, char **, char **) { return 1; }

// Fixture giving each test a fresh temporary home. Members initialise in declaration order, so
// home must come before file, whose path is taken from it.
class TavSQLTest : public testing::Test {
protected:
	TempHome home;
	std::string file = home.path("test.db");
};

} // namespace

// A default-constructed object has no path. Every call fails without touching the error text or
// the output table, and opening an empty path fails too.
TEST_F(TavSQLTest, FreshObjectFailsEveryStatement)
{
	TavSQL db;
	std::string error = "untouched";
	EXPECT_FALSE(db.Exec("select 1", nullptr, nullptr, error));
	EXPECT_EQ(error, "untouched");
	char **table = nullptr;
	int rows = -1, columns = -1;
	EXPECT_FALSE(db.Query("select 1", table, rows, columns, error));
	EXPECT_EQ(table, nullptr);
	EXPECT_FALSE(db.TableExists("sqlite_master"));
	EXPECT_FALSE(db.Open(""));
}

TEST_F(TavSQLTest, ExecQueryAndErrors)
{
	TavSQL db;
	ASSERT_TRUE(db.Open(file));
	std::string error;
	// An empty statement is refused even on an open file.
	EXPECT_FALSE(db.Exec("", nullptr, nullptr, error));
	ASSERT_TRUE(db.Exec("create table T (A text, B integer)"));
	ASSERT_TRUE(db.Exec("insert into T values ('x', 1), (NULL, 2)"));
	std::vector<std::vector<std::string>> rows;
	ASSERT_TRUE(db.Exec("select * from T order by B", collect, &rows, error));
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_EQ(rows[1][0], "<null>");
	// The SQL is valid, yet a callback that aborts makes Exec return false.
	EXPECT_FALSE(db.Exec("select * from T", abortAtOnce, nullptr, error));
	EXPECT_FALSE(db.Exec("select * from Missing", nullptr, nullptr, error));
	// The error text carries the engine's message, which names the missing table.
	EXPECT_NE(error.find("Missing"), std::string::npos);

	char **table = nullptr;
	int count = 0, columns = 0;
	ASSERT_TRUE(db.Query("select B, A from T order by B", table, count, columns, error));
	EXPECT_EQ(count, 2);
	EXPECT_EQ(columns, 2);
	// Row 0 of the table holds the column names, so table[0] is "B". SqlCell counts data rows
	// after that header and matches the column name without regard to case. Row 0 is B=1 with
	// A='x', and row 1 is B=2 with A NULL, which gives nullptr.
	EXPECT_STREQ(table[0], "B");
	EXPECT_STREQ(SqlCell(table, columns, 0, "a"), "x");
	EXPECT_EQ(SqlCell(table, columns, 1, "A"), nullptr);
	EXPECT_STREQ(SqlCell(table, columns, 1, "b"), "2");
	TavSQL::FreeTable(table);
	// FreeTable accepts nullptr.
	TavSQL::FreeTable(nullptr);

	// A query that matches no rows still succeeds with a count of zero, and its table must still
	// be freed.
	ASSERT_TRUE(db.Query("select * from T where B > 5", table, count, columns, error));
	EXPECT_EQ(count, 0);
	TavSQL::FreeTable(table);
	EXPECT_FALSE(db.Query("select from", table, count, columns, error));
	EXPECT_FALSE(error.empty());
}

TEST_F(TavSQLTest, TableExists)
{
	TavSQL db;
	ASSERT_TRUE(db.Open(file));
	EXPECT_FALSE(db.TableExists(""));
	EXPECT_FALSE(db.TableExists("Options"));
	ASSERT_TRUE(db.Exec("create table Options (ID integer)"));
	EXPECT_TRUE(db.TableExists("Options")); // empty, still there
	// A name carrying quotes and an always-true condition matches no table.
	EXPECT_FALSE(db.TableExists("Options' or '1'='1"));
}

// Close keeps the path. The next Exec reopens that file, so IsOpen turns true again and the table
// made before is still there.
TEST_F(TavSQLTest, StatementAfterCloseReopensTheLastFile)
{
	TavSQL db;
	ASSERT_TRUE(db.Open(file));
	ASSERT_TRUE(db.Exec("create table T (A text)"));
	db.Close();
	EXPECT_FALSE(db.IsOpen());
	EXPECT_EQ(db.Path(), file);
	EXPECT_TRUE(db.Exec("insert into T values ('after close')"));
	EXPECT_TRUE(db.IsOpen());
	EXPECT_TRUE(db.TableExists("T"));
}

// A failed Open leaves Path at the last good file but the object closed, and Exec does not reopen
// it on its own. Only an explicit Open of that file works again.
TEST_F(TavSQLTest, FailedOpenKeepsThePathAndDoesNotFallBack)
{
	TavSQL db;
	ASSERT_TRUE(db.Open(file));
	ASSERT_TRUE(db.Exec("create table T (A text)"));
	const bool opened = db.Open(home.path("missing-folder/x.db"));
	EXPECT_FALSE(opened);
	EXPECT_EQ(db.Path(), file);
	std::string error;
	EXPECT_FALSE(db.Exec("insert into T values ('x')", nullptr, nullptr, error));
	EXPECT_TRUE(db.Open(file));
	EXPECT_TRUE(db.TableExists("T"));
}

// Each hostile value is inserted twice: through %Q, which adds the quotes, and through '%q', which
// only doubles inner quotes inside literal quotes. Both columns must read back equal to the input,
// including percent signs, format directives, an empty text and UTF-8 bytes.
TEST_F(TavSQLTest, HostileValuesRoundTripThroughTheQuotingHelper)
{
	TavSQL db;
	ASSERT_TRUE(db.Open(file));
	ASSERT_TRUE(db.Exec("create table User (Name text, Note text)"));
	const std::string values[] = {"o'brien",
	                              "100% sure",
	                              "x'); DROP TABLE User; --",
	                              "quote \" and ' both",
	                              "",
	                              "%s %d %q",
	                              "Gr\xC3\xBC\xC3\x9F"
	                              "e"};
	for (const auto &value : values)
		ASSERT_TRUE(db.Exec(SqlFormat("insert into User values (%Q, '%q')", value.c_str(), value.c_str()))) << value;
	EXPECT_TRUE(db.TableExists("User"));
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	ASSERT_TRUE(db.Query("select Name, Note from User order by rowid", table, rows, columns, error));
	ASSERT_EQ(rows, int(std::size(values)));
	for (int r = 0; r < rows; ++r) {
		EXPECT_EQ(SqlCell(table, columns, r, "Name"), values[r]);
		EXPECT_EQ(SqlCell(table, columns, r, "Note"), values[r]);
	}
	TavSQL::FreeTable(table);
	// %Q of a null pointer gives the unquoted SQL word NULL. SqlQuote doubles inner single quotes
	// and wraps the text in them.
	EXPECT_EQ(SqlFormat("%Q", static_cast<const char *>(nullptr)), "NULL");
	EXPECT_EQ(SqlQuote("it's"), "'it''s'");
}
