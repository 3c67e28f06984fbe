// States of the program's files that used to leave the user no way out: each start either goes on (the state
// mended, nothing of the user's lost) or says which file is wrong and what to do, and changes nothing of it.
#include "ui/app_startup/StartupFixture.h"

#include "core/Crypto.h"
#include "core/TextConversions.h"
#include "history/HistoryStore.h"
#include "win/EmbeddedResource.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The database path inside the fixture's temporary program folder; Rows, Sql, the checks and
// TearDown all use it.
std::string databaseFile(const Startup &t) { return t.program() + "/data/Data.db"; }

// Opens its own connection and returns each result row as its columns joined by '|', with "<null>"
// for NULL, e.g. "1|theirs". Open and query failures are non-fatal, so the test goes on to compare
// the rows.
std::vector<std::string> Rows(const Startup &t, const std::string &query)
{
	TavSQL db;
	EXPECT_TRUE(db.Open(databaseFile(t)));
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	EXPECT_TRUE(db.Query(query, table, rows, columns, error)) << error << ": " << query;
	std::vector<std::string> out;
	// Row 0 of the table holds the column names, so data starts at row 1 and cell (r, c) is at r *
	// columns + c; with 2 columns the first data row is at indexes 2 and 3.
	for (int r = 1; r <= rows; ++r) {
		std::string line;
		for (int c = 0; c < columns; ++c)
			line += (c ? "|" : "") + std::string(table[r * columns + c] ? table[r * columns + c] : "<null>");
		out.push_back(line);
	}
	TavSQL::FreeTable(table);
	return out;
}

// Runs SQL on the database file, made first by the program's own first start when asked.
void Sql(Startup &t, const std::string &statements)
{
	// In a fresh program folder nothing has made the data folder yet, and Open needs it to create
	// the file.
	QDir().mkpath(QString::fromStdString(t.program() + "/data"));
	TavSQL db;
	ASSERT_TRUE(db.Open(databaseFile(t)));
	std::string error;
	ASSERT_TRUE(db.Exec(statements, nullptr, nullptr, error)) << error;
}

// Sets or clears the file's immutable flag; false when the file system or the user cannot.
bool SetImmutable(const std::string &path, bool immutable)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	int flags = 0;
	// Reads the inode flags and changes only the immutable bit, keeping the others.
	bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
	if (ok) {
		flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
		ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
	}
	close(fd);
	return ok;
}

unsigned Mode(const std::string &path)
{
	struct stat info {};
	EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
	// Only the permission bits, e.g. 0600 when only the owner may read and write; a failed stat
	// leaves info zeroed, so the result is 0.
	return info.st_mode & 0777;
}

// The account as the login window stores a remembered one with automatic login.
void RememberedAccount(UserInfo &user)
{
	FillAccount(user);
	user.autoLogin = 1;
	// XMPPUserName "true" marks the account as remembered, so SaveAccount stores the password with
	// it.
	user.XMPPUserName = "true";
}

// Stores the account with an already enciphered password in a freshly prepared database, then
// closes it and resets the in-memory records, so the start later finds the account only on disk.
void StoreAutoLoginAccount(Startup &t, const std::string &password)
{
	t.PrepareDatabase();
	ASSERT_TRUE(theApp().OpenDatabase());
	RememberedAccount(theUser());
	theUser().Password = password;
	ASSERT_TRUE(theApp().SaveAccount());
	theDatabase().Close();
	Startup::ResetRecords();
}

// Enciphers under the key of the current home; a failure is recorded and the returned text stays
// empty.
std::string Enciphered(const std::string &plain)
{
	std::string hex;
	EXPECT_TRUE(Crypto::Encrypt(plain, hex));
	return hex;
}

// The login answer in these tests: it fills the remembered alice account and ends the dialog with
// OK; the run number is not used.
void LoginAsAlice(CWnd &window, int)
{
	RememberedAccount(theUser());
	window.EndDialog(IDOK);
}

// One bad state: how to make it, whether InitInstance must return true, how many times the login
// window must run and which boxes must appear, in order.
struct BadState {
	const char *name;
	std::function<void(Startup &)> prepare;
	bool started;
	int loginRuns;
	// Each box shown, as a part of its text; "{key}" stands for the key file's path, "{db}" for the database's.
	std::vector<std::string> boxes;
	std::function<void(Startup &)> check;             // what else must hold afterwards
	std::function<void(Startup &)> atLogin = nullptr; // runs when the login window comes up
};

// gtest prints the parameter by its name instead of dumping its bytes.
void PrintTo(const BadState &state, std::ostream *out) { *out << state.name; }

// The warning that the database takes no writes, in the language the program starts in (what is not kept).
std::string StoreWarningText()
{
	// Takes text 37005 from the source language file, not from the strings the program loaded; the
	// check fails if that source text stops naming the history.
	const std::string text = Utf8FromCString(SourceTexts().Get(L"APP_INSTANCE", 37005));
	EXPECT_NE(text.find("历史记录"), std::string::npos) << "names the history: " << text;
	return text;
}

class BadStates : public Startup, public testing::WithParamInterface<BadState> {
public:
	void TearDown() override
	{
		// Called for every state, whether or not it set the flag; for a missing file SetImmutable
		// just returns false.
		SetImmutable(databaseFile(*this), false); // or the temporary home could not be removed
		Startup::TearDown();
	}
};

// EndInAWayOut requires every box that names the key file to carry this advice as well.
const std::string KeyAdvice = "move it away and start the program again";

const BadState badStates[] = {
    {"FirstStartMakesPrivateFiles",
     nullptr,
     true,
     1,
     {},
     [](Startup &t) {
	     // No prepare: a fresh folder, where the first start must make both files with mode 0600.
	     EXPECT_EQ(Mode(databaseFile(t)), 0600u) << "it holds the passwords and the history";
	     EXPECT_EQ(Mode(Crypto::KeyFilePath()), 0600u);
     }},
    {"DatabaseOthersCouldRead",
     [](Startup &t) {
	     t.PrepareDatabase();
	     // Opened to group and others (0644) before the start; the start must narrow it back to
	     // 0600.
	     ASSERT_EQ(chmod(databaseFile(t).c_str(), 0644), 0);
     },
     true,
     1,
     {},
     [](Startup &t) { EXPECT_EQ(Mode(databaseFile(t)), 0600u); }},
    {"UnknownLanguageFallsBackToTheDefault",
     [](Startup &t) { t.PrepareDatabase("update Options set Language = 'SP_KLINGON'"); },
     true,
     1,
     {},
     [](Startup &) { EXPECT_EQ(theStrings().Get(L"APP_INSTANCE", 37003), Text(L"APP_INSTANCE", 37003)); }},
    {"LanguageThatIsAPathFallsBackToTheDefault",
     [](Startup &t) { t.PrepareDatabase("update Options set Language = '../../SP_ENG'"); },
     true,
     1,
     {},
     [](Startup &) { EXPECT_EQ(theStrings().Get(L"APP_INSTANCE", 37003), Text(L"APP_INSTANCE", 37003)); }},
    {"MissingOptionsRowIsMadeAgain",
     [](Startup &t) { t.PrepareDatabase("delete from Options"); },
     true,
     1,
     {},
     [](Startup &t) {
	     // The Options row is written again, naming alice's account for automatic login and the
	     // default language SP_CHS.
	     EXPECT_EQ(Rows(t, "select AutoLoginSIPUri, Language from Options"),
	               std::vector<std::string>{"sip:alice@127.0.0.1:5060|SP_CHS"})
	         << "automatic login is remembered again";
     }},
    {"ForeignDatabaseKeepsItsTables",
     [](Startup &t) {
	     // History and User tables with other columns, made before any start: the start keeps them
	     // under a _kept suffix and makes its own tables, so both the foreign rows and alice's
	     // account are there afterwards.
	     Sql(t, "create table History (id integer, note text); insert into History values (1, 'theirs');"
	            "create table User (name text); insert into User values ('bob');");
     },
     true,
     1,
     {},
     [](Startup &t) {
	     EXPECT_EQ(Rows(t, "select * from History_kept"), std::vector<std::string>{"1|theirs"});
	     EXPECT_EQ(Rows(t, "select * from User_kept"), std::vector<std::string>{"bob"});
	     EXPECT_EQ(Rows(t, "select SIPUri from User"), std::vector<std::string>{"sip:alice@127.0.0.1:5060"});
	     ASSERT_TRUE(theDatabase().IsOpen());
	     // Storing a history row through the program's own code shows the new History table has
	     // the program's columns.
	     EXPECT_TRUE(StoreHistoryRow("2026-12-16 00:00:00 AM    00:00:00", "600", 3)) << "History has our columns";
     }},
    {"ForeignUserTableInOurFileIsKeptAside",
     [](Startup &t) {
	     // Only User is foreign here; the other tables are the program's own.
	     t.PrepareDatabase("drop table User; create table User (name text); insert into User values ('bob')");
     },
     true,
     1,
     {},
     [](Startup &t) {
	     EXPECT_EQ(Rows(t, "select * from User_kept"), std::vector<std::string>{"bob"});
	     EXPECT_EQ(Rows(t, "select SIPUri from User"), std::vector<std::string>{"sip:alice@127.0.0.1:5060"});
     }},
    {"TruncatedKeyFileIsNamedAndKept",
     [](Startup &) { WriteTestFile(Crypto::KeyFilePath(), "123456789"); },
     false,
     3,
     {"{key} holds 9 bytes instead of 24", "{key}", "{key}", "{key}"},
     [](Startup &) { EXPECT_EQ(ReadTestFile(Crypto::KeyFilePath()), "123456789"); }},
    {"TruncatedKeyFileIsSetAsideWhenTheUserAsksForANewKey",
     [](Startup &t) {
	     // Stores the account enciphered with this home's key, then puts a 9-byte file in the
	     // key's place, so the start finds a key of the wrong size.
	     StoreAutoLoginAccount(t, Enciphered("alice's secret"));
	     // A file of its own in place of the key read so far, as a new start finds it.
	     WriteTestFile(Crypto::KeyFilePath() + ".new", "123456789");
	     // rename replaces the key file in one step instead of rewriting the open one.
	     ASSERT_EQ(std::rename((Crypto::KeyFilePath() + ".new").c_str(), Crypto::KeyFilePath().c_str()), 0);
	     // Yes to the yes/no question (make a new key), OK to any other box.
	     t.answerBox = [](const MessageBoxRequest &box) {
		     return (box.flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
	     };
     },
     true,
     1,
     {"{key} holds 9 bytes instead of 24"},
     [](Startup &t) {
	     // Only the question is shown, the start goes on and the login window runs once.
	     ASSERT_EQ(t.boxes.size(), 1u);
	     EXPECT_EQ(t.boxes[0].flags & MB_TYPEMASK, UINT(MB_YESNO)) << "a question";
	     EXPECT_NE(Utf8FromCString(t.boxes[0].text).find(Utf8FromCString(SourceTexts().Get(L"APP_INSTANCE", 37006))),
	               std::string::npos);
	     // The old bytes move to a ".damaged" file beside the new 24-byte key.
	     EXPECT_EQ(ReadTestFile(Crypto::KeyFilePath() + ".damaged"), "123456789") << "the damaged file is kept aside";
	     EXPECT_EQ(ReadTestFile(Crypto::KeyFilePath()).size(), 24u);
	     // The password typed again is stored under the new key.
	     const std::vector<std::string> stored = Rows(t, "select Password from User");
	     ASSERT_EQ(stored.size(), 1u);
	     std::string plain;
	     // Decrypt uses the new key; LoginAsAlice's FillAccount enciphered the password again,
	     // under that key.
	     ASSERT_TRUE(Crypto::Decrypt(stored[0], plain));
	     EXPECT_EQ(plain, "alice's secret");
     },
     [](Startup &t) {
	     // atLogin runs before LoginAsAlice fills the account, so it sees what the start left on
	     // disk: the account kept, its password empty.
	     EXPECT_EQ(Rows(t, "select SIPUri, Password from User"), std::vector<std::string>{"sip:alice@127.0.0.1:5060|"})
	         << "the passwords stored under the damaged key are cleared";
     }},
    {"KeyFileThatIsAFolderIsNamedAndKept",
     [](Startup &) { WriteTestFile(Crypto::KeyFilePath() + "/inside", "x"); },
     false,
     3,
     {"{key} is not a file", "{key}", "{key}", "{key}"},
     [](Startup &) { EXPECT_TRUE(fs::is_directory(Crypto::KeyFilePath())); }},
    {"LostKeyClearsTheStoredPasswordsAndAsksOnce",
     [](Startup &t) {
	     StoreAutoLoginAccount(t, Enciphered("alice's secret"));
	     // With the key gone, the stored password can no longer be read; no box is expected and
	     // the login window runs once.
	     ASSERT_EQ(unlink(Crypto::KeyFilePath().c_str()), 0);
     },
     true,
     1,
     {},
     [](Startup &t) {
	     // The password typed again is stored under the new key.
	     std::string plain;
	     const std::vector<std::string> stored = Rows(t, "select Password from User");
	     ASSERT_EQ(stored.size(), 1u);
	     ASSERT_TRUE(Crypto::Decrypt(stored[0], plain));
	     EXPECT_EQ(plain, "alice's secret");
     },
     [](Startup &t) {
	     EXPECT_EQ(Rows(t, "select SIPUri, Password from User"), std::vector<std::string>{"sip:alice@127.0.0.1:5060|"})
	         << "the account stays, its password is cleared";
     }},
    {"PasswordOfAnotherKeyIsNotSignedInWith",
     [](Startup &t) {
	     std::string foreign;
	     {
		     // Enciphered inside an inner scope with another TempHome alive; that TempHome is gone
		     // before the account is stored.
		     TempHome other;
		     foreign = Enciphered("not ours");
	     }
	     DesKey ours{};
	     // Asserts that this home's key can be had before the foreign password is stored; the
	     // start must then go on with one login run and no box.
	     ASSERT_TRUE(Crypto::InstallationKey(ours));
	     StoreAutoLoginAccount(t, foreign);
     },
     true,
     1,
     {},
     nullptr},
    {"ReadOnlySkinFileWithTheRightBytesNeedsNoWrite",
     [](Startup &t) {
	     std::string layout;
	     // The embedded layout's exact bytes in a read-only file: the start must go on, as there
	     // is nothing to write there, whereas SkinFailed's wrong bytes in a read-only file end the
	     // start.
	     ASSERT_TRUE(LoadEmbeddedResource("SKINFILES", 169, layout));
	     const std::string path = t.program() + "/Skins/Orvane/the.xui";
	     WriteTestFile(path, layout);
	     ASSERT_EQ(chmod(path.c_str(), 0444), 0);
     },
     true,
     1,
     {},
     nullptr},
    {"ReadOnlyDatabaseSaysSoOnceAndTheUserGoesOn",
     [](Startup &t) {
	     // The account is complete and set for automatic login, so no login window runs (loginRuns
	     // 0).
	     StoreAutoLoginAccount(t, Enciphered("alice's secret"));
	     // Immutable, so that no user may write it, not even one whom a file's mode does not stop.
	     if (!SetImmutable(databaseFile(t), true))
		     GTEST_SKIP() << "this file system cannot make a file immutable";
     },
     true,
     0,
     {"{db}"},
     [](Startup &t) {
	     // Two failed writes in a row must still give only one box.
	     EXPECT_FALSE(StoreHistoryRow("2026-12-16 00:00:00 AM    00:00:00", "600", 3));
	     EXPECT_FALSE(StoreHistoryRow("2026-12-16 00:00:01 AM    00:00:00", "601", 3));
	     ASSERT_EQ(t.boxes.size(), 1u) << "said once";
	     EXPECT_NE(Utf8FromCString(t.boxes[0].text).find(StoreWarningText()), std::string::npos);
	     EXPECT_NE(theApp().MainWindow(), nullptr) << "the program goes on";
	     // Said while the main window runs: the sign-in does not wait for the answer.
	     EXPECT_TRUE(t.mainWindowAtBox[0]);
     }},
    {"DatabaseThatStopsTakingWritesSaysSoOnce",
     [](Startup &t) { StoreAutoLoginAccount(t, Enciphered("alice's secret")); },
     true,
     0,
     {},
     [](Startup &t) {
	     // The start wrote without trouble; the read-only reopen comes only afterwards.
	     ASSERT_TRUE(t.boxes.empty());
	     // The file can no longer be written (as when its medium turns read-only while the program runs).
	     ASSERT_TRUE(theDatabase().OpenReadOnly(databaseFile(t)));
	     EXPECT_FALSE(StoreHistoryRow("2026-12-16 00:00:00 AM    00:00:00", "600", 3));
	     EXPECT_FALSE(StoreHistoryRow("2026-12-16 00:00:01 AM    00:00:00", "601", 3));
	     ASSERT_EQ(t.boxes.size(), 1u) << "said once";
	     const std::string text = Utf8FromCString(t.boxes[0].text);
	     // The box names the database path as well as the warning text.
	     EXPECT_NE(text.find(databaseFile(t)), std::string::npos) << text;
	     EXPECT_NE(text.find(StoreWarningText()), std::string::npos) << text;
	     EXPECT_NE(theApp().MainWindow(), nullptr) << "the program goes on";
     }},
};

// Runs one state: prepare, InitInstance with the login hook, then the return value, the login runs
// and the boxes in order, and last the state's own check.
TEST_P(BadStates, EndInAWayOut)
{
	const BadState &state = GetParam();
	if (state.prepare)
		state.prepare(*this);
	// A prepare that asserted or skipped (a file system without the immutable flag) ends the test
	// before the start.
	if (HasFatalFailure() || IsSkipped())
		return;
	// atLogin runs first, so it sees the database before LoginAsAlice changes theUser.
	login = [&](CWnd &window, int run) {
		if (state.atLogin)
			state.atLogin(*this);
		LoginAsAlice(window, run);
	};

	const BOOL started = theApp().InitInstance();

	EXPECT_EQ(started != FALSE, state.started);
	EXPECT_EQ(loginRuns, state.loginRuns);
	const std::vector<CString> shown = BoxTexts();
	// The counts must match exactly, since each box is compared with the expectation of the same
	// index.
	ASSERT_EQ(shown.size(), state.boxes.size());
	for (size_t i = 0; i < shown.size(); ++i) {
		std::string part = state.boxes[i];
		// Replaces the first "{key}" and the first "{db}" in the part with the real paths, e.g.
		// "{key} holds 9 bytes instead of 24" becomes the key file's path followed by " holds 9
		// bytes instead of 24".
		for (const auto &[name, value] :
		     {std::pair<std::string, std::string>{"{key}", Crypto::KeyFilePath()}, {"{db}", databaseFile(*this)}})
			if (const size_t at = part.find(name); at != std::string::npos)
				part.replace(at, name.size(), value);
		const std::string text = Utf8FromCString(shown[i]);
		EXPECT_NE(text.find(part), std::string::npos) << i << ": " << text;
		if (part.find(Crypto::KeyFilePath()) != std::string::npos) {
			EXPECT_NE(text.find(KeyAdvice), std::string::npos) << "says what to do: " << text;
		}
	}
	if (state.check)
		state.check(*this);
}

// Empty prefix; each test is named after its state, as in
// BadStates.EndInAWayOut/DatabaseOthersCouldRead.
INSTANTIATE_TEST_SUITE_P(, BadStates, testing::ValuesIn(badStates),
                         [](const testing::TestParamInfo<BadState> &info) { return std::string(info.param.name); });

} // namespace
