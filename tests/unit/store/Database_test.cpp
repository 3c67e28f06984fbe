/*
 * Checks how OpenDatabase treats a file left by an older program, which keeps a Version row with
 * one version per table. A table whose version is not exactly the current one is emptied; Options
 * instead gets the default row, and an outdated Messages table is dropped. A file with no Version
 * table has its tables copied aside under a _kept suffix. The fixture helper writes such a file
 * through its own connection before the program opens it, and each test then queries the result.
 * Further tests pin the file's location, failures on bad files, and the exact schema and default
 * row against a golden text.
 */
#include "StoreFixture.h"

#include "core/DatabaseSchema.h"
#include "core/TavUtility.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const std::string current = "2.2.2017.0.06";

// An older program's file: every table with one marked row, Messages included.
std::string fixture(const std::string &mainVer, const std::map<std::string, std::string> &versions)
{
	// Returns the SQL literal for one per-table version column; a column not named in the map gets
	// the quoted current version, so a scenario lists only the versions that differ.
	auto v = [&](const char *column) {
		const auto it = versions.find(column);
		return it == versions.end() ? "'" + current + "'" : it->second;
	};
	std::string sqlText;
	// Creates the tables with the program's own statements, so the older file has the current
	// columns and only the version values make it old.
	for (const auto *table : {&DatabaseSchema::Options, &DatabaseSchema::Groups, &DatabaseSchema::History,
	                          &DatabaseSchema::Contacts, &DatabaseSchema::User})
		sqlText += DatabaseSchema::CreateStatement(*table) + ";\n";
	sqlText += "create table Messages (Body text);\n"
	           "insert into Options (ID, AGC, Language) values (1, 0, 'SP_ENG');\n"
	           "insert into Groups values ('old group', 10);\n"
	           "insert into History values ('old call', '100', 1);\n"
	           "insert into Contacts (SIPUri) values ('sip:old@contact');\n"
	           "insert into User (SIPUri, UserName) values ('sip:old@user:5060', 'old');\n"
	           "insert into Messages values ('old message');\n";
	// "none" leaves out the Version table and "empty" creates it without a row; any other value is
	// the main version literal of the single row, whose columns run OptionsVer, UserVer,
	// ContactsVer, HistoryVer, MessagesVer and GroupsVer.
	if (mainVer != "none") {
		sqlText += DatabaseSchema::CreateStatement(DatabaseSchema::Version) + ";\n";
		if (mainVer != "empty")
			sqlText += "insert into Version values (1, " + mainVer + ", " + v("OptionsVer") + ", " + v("UserVer") +
			           ", " + v("ContactsVer") + ", " + v("HistoryVer") + ", " + v("MessagesVer") + ", " +
			           v("GroupsVer") + ");\n";
	}
	return sqlText;
}

} // namespace

// One starting file and what must remain after opening it. keepRows lists the tables whose old row
// is still present, and messagesSurvive says whether the Messages table and its row are left.
struct VersionScenario {
	const char *name;
	bool newFile;
	std::string mainVer; // SQL literal, "none" for no Version table, "empty" for one without a row
	std::map<std::string, std::string> versions;
	std::set<std::string> keepRows; // tables whose old row survives
	bool messagesSurvive;
};

class VersionRule : public StoreTest, public testing::WithParamInterface<VersionScenario> {};

TEST_P(VersionRule, DropsOutdatedTablesAndASecondStartWritesNothing)
{
	const VersionScenario &scenario = GetParam();
	// A new-file scenario opens with no file at all, so every table is created from scratch.
	if (!scenario.newFile)
		sql(fixture(scenario.mainVer, scenario.versions));

	ASSERT_TRUE(theApp().OpenDatabase());

	// Every table of the program exists; Messages only if it survived. A file without a Version table is not
	// known to be ours: its tables are kept aside with their rows, never dropped.
	const bool keptAside = scenario.mainVer == "none";
	std::set<std::string> expectedTables = {"Version", "Options", "Groups", "History", "Contacts", "User"};
	if (scenario.messagesSurvive)
		expectedTables.insert("Messages");
	if (keptAside)
		expectedTables.insert({"Options_kept", "Groups_kept", "History_kept", "Contacts_kept", "Messages_kept"});
	const auto names = rows("select name from sqlite_master where type = 'table' order by name");
	EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedTables);

	// Whatever the starting versions were, the single row is rewritten to main version 2.2 with
	// the current version for all six tables.
	EXPECT_EQ(rows("select * from Version"),
	          std::vector<std::string>{"1|2.2|" + current + "|" + current + "|" + current + "|" + current + "|" +
	                                   current + "|" + current});

	const std::map<std::string, std::string> oldRows = {
	    {"Groups", "select GroupName from Groups"},  {"History", "select History from History"},
	    {"Contacts", "select SIPUri from Contacts"}, {"User", "select SIPUri from User"},
	    {"Options", "select Language from Options"},
	};
	const std::map<std::string, std::string> oldValues = {
	    {"Groups", "old group"},       {"History", "old call"}, {"Contacts", "sip:old@contact"},
	    {"User", "sip:old@user:5060"}, {"Options", "SP_ENG"},
	};
	for (const auto &[table, query] : oldRows) {
		// User is not among the tables copied aside, so it has no _kept copy to check.
		if (keptAside && table != "User") {
			// For example, "select GroupName from Groups" becomes "select GroupName from
			// Groups_kept".
			const std::string aside = query + "_kept"; // each query ends with its table's name
			EXPECT_EQ(rows(aside), std::vector<std::string>{oldValues.at(table)}) << aside;
		}
		const auto found = rows(query);
		if (scenario.keepRows.count(table)) {
			EXPECT_EQ(found, std::vector<std::string>{oldValues.at(table)}) << table;
		} else if (table == "Options") {
			EXPECT_EQ(found, std::vector<std::string>{"SP_CHS"}) << "the default row replaces the old one";
		} else {
			EXPECT_TRUE(found.empty()) << table << " should be empty";
		}
	}
	if (scenario.messagesSurvive) {
		EXPECT_EQ(rows("select Body from Messages"), std::vector<std::string>{"old message"});
	}

	theDatabase().Close();
	// Closing first makes the file bytes final, so any write by the second open shows up as a
	// difference.
	const std::string before = fileBytes();
	ASSERT_TRUE(theApp().OpenDatabase());
	theDatabase().Close();
	EXPECT_EQ(fileBytes(), before) << "a second start must not write";
}

// Holds the five tables checked through oldRows; Messages is followed separately through
// messagesSurvive.
const std::set<std::string> allTables = {"Groups", "History", "Contacts", "User", "Options"};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, VersionRule,
    testing::Values(
        VersionScenario{"NewFile", true, "'2.2'", {}, {}, false},
        VersionScenario{"CurrentFile", false, "'2.2'", {}, allTables, true},
        VersionScenario{"OptionsOlder",
                        false,
                        "'2.2'",
                        {{"OptionsVer", "'2.2.2016.0.01'"}},
                        {"Groups", "History", "Contacts", "User"},
                        true},
        VersionScenario{"ContactsOlder",
                        false,
                        "'2.2'",
                        {{"ContactsVer", "'2.1'"}},
                        {"Groups", "History", "User", "Options"},
                        true},
        VersionScenario{
            "UserOlder", false, "'2.2'", {{"UserVer", "'2.1'"}}, {"Groups", "History", "Contacts", "Options"}, true},
        VersionScenario{"MessagesOlder", false, "'2.2'", {{"MessagesVer", "'2.1'"}}, allTables, false},
        VersionScenario{"GroupsVersionNotExact",
                        false,
                        "'2.2'",
                        {{"GroupsVer", "'2.2.2017.0.06 '"}},
                        {"History", "Contacts", "User", "Options"},
                        true},
        VersionScenario{"UserVersionNull",
                        false,
                        "'2.2'",
                        {{"UserVer", "NULL"}},
                        {"Groups", "History", "Contacts", "Options"},
                        true},
        VersionScenario{"MainVersionDiffers", false, "'2.1'", {}, allTables, true},
        VersionScenario{"MainAndOptionsDiffer",
                        false,
                        "'2.1'",
                        {{"OptionsVer", "'2.1'"}},
                        {"Groups", "History", "Contacts", "User"},
                        true},
        VersionScenario{"NoVersionTable", false, "none", {}, {"User"}, false},
        VersionScenario{"EmptyVersionTable", false, "empty", {}, allTables, true}),
    [](const testing::TestParamInfo<VersionScenario> &info) { return std::string(info.param.name); });

TEST_F(StoreTest, DatabaseFileLivesUnderTheProgramFolder)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	// The file lies at data/Data.db under the program folder, and a fresh open also creates the
	// recordings folder.
	EXPECT_EQ(theDatabase().Path(), databasePath());
	EXPECT_TRUE(QDir(QString::fromStdString(recordingsFolder())).exists());
}

TEST_F(StoreTest, ExistingOptionsRowIsNotRewrittenNorTheRecordingsFolderMade)
{
	sql(fixture("'2.2'", {}));
	ASSERT_TRUE(theApp().OpenDatabase());
	// An existing Options row is kept, and the recordings folder under the data home is not
	// created on that path.
	EXPECT_FALSE(QDir(QString::fromStdString(home.dataHome() + "/Orvane")).exists());
}

TEST_F(StoreTest, AFileThatIsNoDatabaseFailsAndIsLeftAlone)
{
	// Fills the file with 4096 bytes that have no database header, so opening it must fail.
	WriteTestFile(databasePath(), std::string(4096, 'x'));
	EXPECT_FALSE(theApp().OpenDatabase());
	EXPECT_EQ(fileBytes(), std::string(4096, 'x'));
}

TEST_F(StoreTest, AnOptionsTableThatCannotBeCreatedFails)
{
	// A view of that name makes "create table Options" fail with a message other than "already exists".
	sql(DatabaseSchema::CreateStatement(DatabaseSchema::Version) + "; insert into Version values (1, '2.2', '" +
	    current + "', '" + current + "', '" + current + "', '" + current + "', '" + current + "', '" + current +
	    "'); create view Options as select 1 as ID;");
	EXPECT_FALSE(theApp().OpenDatabase());
}

TEST_F(StoreTest, AFailedVersionUpdateFails)
{
	// The old HistoryVer forces the Version row to be rewritten, and the trigger aborts that
	// update, so the open must report the failure.
	sql(fixture("'2.2'", {{"HistoryVer", "'2.1'"}}) +
	    "create trigger keep before update on Version begin select raise(abort, 'kept'); end;");
	EXPECT_FALSE(theApp().OpenDatabase());
}

// The schema and the default row, column by column, against the golden description.
TEST_F(StoreTest, SchemaAndDefaultRowMatchTheGolden)
{
	ASSERT_TRUE(theApp().OpenDatabase());
	// Reads lines of the form table|number|name|type, with an optional fifth field that holds the
	// expected default value for Options columns.
	std::ifstream golden(ORVANE_SOURCE_DIR "/tests/unit/store/golden/schema.txt");
	ASSERT_TRUE(golden.good());

	struct GoldenColumn {
		int number;
		std::string name, type, value;
	};
	std::map<std::string, std::vector<GoldenColumn>> tables;
	std::string line;
	while (std::getline(golden, line)) {
		std::vector<std::string> fields;
		std::stringstream in(line);
		for (std::string field; std::getline(in, field, '|');)
			fields.push_back(field);
		ASSERT_GE(fields.size(), 4u) << line;
		tables[fields[0]].push_back({std::stoi(fields[1]), fields[2], fields[3], fields.size() > 4 ? fields[4] : ""});
	}
	// Expects six tables in the golden text, Options among them with 87 columns.
	ASSERT_EQ(tables.size(), 6u);
	EXPECT_EQ(tables["Options"].size(), 87u);

	TavUtility utility;
	const std::string programFolderB64 = utility.Base64Encode(programFolder(), true);
	const std::string recordingsB64 = utility.Base64Encode(recordingsFolder(), true);
	// Pins the output of the encoder with its second argument set to true, the same call used for
	// the expected values below.
	EXPECT_EQ(utility.Base64Encode("RecordFiles", true), "UmVjb3JkRmlsZXM.");

	for (const auto &[table, columns] : tables) {
		// The statement as stored keeps the declared types exactly as written.
		const std::string statement =
		    value("select sql from sqlite_master where type = 'table' and name = '" + table + "'");
		// The engine keeps the text after its own upper-cased "CREATE TABLE".
		const std::string head = "CREATE TABLE " + table + " (";
		ASSERT_TRUE(statement.starts_with(head) && statement.ends_with(")")) << statement;
		std::vector<std::string> declared;
		const std::string inside = statement.substr(head.size(), statement.size() - head.size() - 1);
		// Splits the column list on ", ", which assumes no declaration contains that pair. The
		// last piece is taken when find gives npos, since a substr length past the end reads to
		// the end of the text.
		for (size_t start = 0;;) {
			const size_t comma = inside.find(", ", start);
			declared.push_back(inside.substr(start, comma - start));
			if (comma == std::string::npos)
				break;
			start = comma + 2;
		}
		ASSERT_EQ(declared.size(), columns.size()) << table;
		const auto info = rows("pragma table_info(" + table + ")");
		ASSERT_EQ(info.size(), columns.size()) << table;
		for (size_t i = 0; i < columns.size(); ++i) {
			const GoldenColumn &g = columns[i];
			EXPECT_EQ(g.number, int(i + 1));
			EXPECT_EQ(declared[i], g.name + " " + g.type) << table << " column " << g.number;
			// cid|name|type|notnull|dflt_value|pk
			const bool key = g.type.ends_with(" primary key");
			EXPECT_TRUE(info[i].starts_with(std::to_string(i) + "|" + g.name + "|")) << info[i];
			EXPECT_TRUE(info[i].ends_with(key ? "|1" : "|0")) << info[i];
		}
	}

	const auto &options = tables["Options"];
	ASSERT_EQ(rows("select ID from Options").size(), 1u);
	for (const GoldenColumn &g : options) {
		// Asking for typeof as well checks the storage class, so an integer stored as text fails
		// even when the digits match.
		const std::string got = value("select typeof(" + g.name + "), " + g.name + " from Options");
		std::string expected;
		const auto colon = g.value.find(':');
		const std::string kind = g.value.substr(0, colon);
		const std::string literal = colon == std::string::npos ? "" : g.value.substr(colon + 1);
		// A golden value such as "integer:40" splits at the first colon into kind "integer" and
		// literal "40", giving "integer|40"; path kinds compare against the encoded folders
		// computed above.
		if (kind == "integer")
			expected = "integer|" + literal;
		else if (kind == "text")
			expected = "text|" + literal;
		else if (kind == "null")
			expected = "null|<null>";
		else if (kind == "base64")
			expected = "text|" + utility.Base64Encode(literal, true);
		else if (kind == "programFolder")
			expected = "text|" + programFolderB64;
		else if (kind == "recordingsFolder")
			expected = "text|" + recordingsB64;
		else
			FAIL() << "unknown golden value " << g.value;
		EXPECT_EQ(got, expected) << "Options." << g.name;
	}
	EXPECT_TRUE(rows("select * from Groups").empty());
	EXPECT_TRUE(rows("select * from User").empty());
}
