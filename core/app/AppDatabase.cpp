// Opening the local database at start: the file under the program folder, the version rule that drops
// outdated tables, the missing tables and the default Options row.
#include "core/app/BrindleApp.h"

#include "core/DatabaseSchema.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/TextConversions.h"

#include "win/Files.h"
#include "win/PrivateFiles.h"

#include <cstring>
#include <vector>

namespace {

namespace Schema = DatabaseSchema;

struct VersionedTable {
	const char *versionColumn;
	const char *table;
};
// In the order of the select below, after MainVer. Messages is versioned but never created.
const VersionedTable versionedTables[] = {
    {"OptionsVer", "Options"}, {"UserVer", "User"},         {"ContactsVer", "Contacts"},
    {"HistoryVer", "History"}, {"MessagesVer", "Messages"}, {"GroupsVer", "Groups"},
};

void dropTable(TavSQL &db, const char *table) { db.Exec(std::string("drop table ") + table); }

// A table of ours that another program made with other columns: kept under a free name of its own, so its
// rows are not lost and ours can be made. False when it could not be moved.
bool keepAside(TavSQL &db, const char *table)
{
	for (int n = 1; n < 100; ++n) {
		const std::string name = std::string(table) + "_kept" + (n == 1 ? "" : std::to_string(n));
		if (db.TableExists(name))
			continue;
		return db.Exec(SqlFormat("alter table \"%w\" rename to \"%w\"", table, name.c_str()));
	}
	return false;
}

// The column names of a table in their order; empty when it does not exist.
std::vector<std::string> columnNames(TavSQL &db, const char *table)
{
	char **result = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	std::vector<std::string> names;
	if (db.Query(SqlFormat("select name from pragma_table_info(%Q)", table), result, rows, columns, error))
		for (int r = 1; r <= rows; ++r)
			names.push_back(result[r * columns] ? result[r * columns] : "");
	TavSQL::FreeTable(result);
	return names;
}

// Our tables that exist with other columns than ours are kept aside under another name.
void keepForeignTablesAside(TavSQL &db)
{
	for (const Schema::Table *table :
	     {&Schema::Options, &Schema::Groups, &Schema::History, &Schema::Contacts, &Schema::User}) {
		const std::vector<std::string> found = columnNames(db, table->name);
		if (found.empty())
			continue;
		bool same = found.size() == table->columns.size();
		for (size_t i = 0; same && i < found.size(); ++i)
			same = TavUtility().CompareNoCase(found[i], table->columns[i].name) == 0;
		if (!same)
			keepAside(db, table->name);
	}
}

bool optionsRowMissing(TavSQL &db)
{
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	const bool ok = db.Query("select ID from Options where ID = 1", table, rows, columns, error);
	TavSQL::FreeTable(table);
	return ok && rows == 0;
}

enum class Presence { Missing, Present, Unknown };

// Unlike TableExists, tells a missing table from a failed look-up: a busy or unreadable file must never be
// taken for one without a Version table, which would drop the user's contacts and history.
Presence tablePresence(TavSQL &db, const char *name)
{
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	const bool ok = db.Query(SqlFormat("select name from sqlite_master where type = 'table' and name = %Q", name),
	                         table, rows, columns, error);
	TavSQL::FreeTable(table);
	if (!ok)
		return Presence::Unknown;
	return rows > 0 ? Presence::Present : Presence::Missing;
}

// Applies the version rule to an existing Version table. False only when the version update fails.
bool checkVersions(TavSQL &db)
{
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	const bool ok = db.Query("select MainVer, OptionsVer, UserVer, ContactsVer, HistoryVer, MessagesVer, GroupsVer "
	                         "from Version",
	                         table, rows, columns, error);
	// A Version table without a row cannot come from our own writes; treat it like an unreadable one.
	if (!ok || rows < 1 || columns < 7) {
		TavSQL::FreeTable(table);
		dropTable(db, "Version");
		return true;
	}
	const char *const *row = table + columns;
	bool dropped = false;
	for (size_t i = 0; i < std::size(versionedTables); ++i) {
		const char *version = row[i + 1];
		// A NULL version is as unknown as an old one.
		if (!version || std::strcmp(version, Schema::TableVersion) != 0) {
			dropTable(db, versionedTables[i].table);
			dropped = true;
		}
	}
	bool result = true;
	if (!row[0] || std::strcmp(row[0], Schema::MainVersion) != 0) {
		dropTable(db, "Version");
	} else if (dropped) {
		const char *v = Schema::TableVersion;
		result = db.Exec(SqlFormat("update %s set MainVer = '%s', OptionsVer = '%s', UserVer = '%s', ContactsVer = "
		                           "'%s', HistoryVer = '%s', MessagesVer = '%s', GroupsVer ='%s'",
		                           "Version", Schema::MainVersion, v, v, v, v, v, v));
	}
	TavSQL::FreeTable(table);
	return result;
}

// $XDG_DATA_HOME/Orvane/RecordFiles, made when missing; in ANSI, without a trailing separator.
std::string makeRecordingsFolder()
{
	wchar_t base[MAX_PATH] = {};
	SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base);
	const CString localAppData(base);
	// Windows always has this folder; a fresh Linux account may not.
	CreateDirectoryW(localAppData, nullptr);
	const CString orvane = localAppData + L"/Orvane";
	CreateDirectoryW(orvane, nullptr);
	const CString records = orvane + L"/RecordFiles";
	CreateDirectoryW(records, nullptr);
	return WideToAnsi(records);
}

std::string defaultOptionsInsert(const std::string &programFolder, const std::string &recordingsFolder)
{
	TavUtility utility;
	std::string names, values;
	for (const Schema::Column &column : Schema::Options.columns) {
		std::string value;
		switch (column.kind) {
		case Schema::DefaultKind::None:
		case Schema::DefaultKind::Null:
			continue;
		case Schema::DefaultKind::Integer:
			value = column.value;
			break;
		case Schema::DefaultKind::Text:
			value = SqlQuote(column.value);
			break;
		case Schema::DefaultKind::Base64Text:
			value = SqlQuote(utility.Base64Encode(column.value, true));
			break;
		case Schema::DefaultKind::ProgramFolder:
			value = SqlQuote(utility.Base64Encode(programFolder, true));
			break;
		case Schema::DefaultKind::RecordingsFolder:
			value = SqlQuote(utility.Base64Encode(recordingsFolder, true));
			break;
		}
		if (!names.empty()) {
			names += ", ";
			values += ", ";
		}
		names += column.name;
		values += value;
	}
	return "insert into Options (" + names + ") values (" + values + ")";
}

} // namespace

bool CBrindleApp::OpenDatabase()
{
	TavUtility utility;
	std::string programFolder;
	utility.GetAppDirectory(programFolder, 1);
	const std::string dataFolder = programFolder + "/data";
	CreateDirectoryW(AnsiToWide(dataFolder), nullptr);
	TavSQL &db = theDatabase();
	const std::string file = utility.AnsiToUtf8(dataFolder + "/Data.db");
	// The file holds the enciphered passwords and the call history: it is made private to the user before the
	// engine creates it, and an existing one others may read is made private too.
	MakeFilePrivate(file);
	if (!db.Open(file))
		return false;

	const Presence version = tablePresence(db, "Version");
	if (version == Presence::Unknown)
		return false;
	if (version == Presence::Present) {
		if (!checkVersions(db))
			return false;
	} else {
		// Without version information the file is not one of ours, or from before versions were kept: the
		// accounts stay in use and the other tables are kept aside, never dropped, since they may hold the
		// user's rows.
		for (const char *table : {"Options", "Contacts", "History", "Messages", "Groups"})
			if (tablePresence(db, table) == Presence::Present)
				keepAside(db, table);
	}
	if (!db.IsReadOnly())
		keepForeignTablesAside(db);

	if (tablePresence(db, "Version") != Presence::Present) {
		if (!db.Exec(Schema::CreateStatement(Schema::Version)))
			return false;
		const char *v = Schema::TableVersion;
		if (!db.Exec(SqlFormat("insert into Version values (1, '%s', '%s', '%s', '%s', '%s', '%s', '%s')",
		                       Schema::MainVersion, v, v, v, v, v, v)))
			return false;
	}

	std::string error;
	if (db.Exec(Schema::CreateStatement(Schema::Options), nullptr, nullptr, error)) {
		const std::string recordings = makeRecordingsFolder();
		if (!db.Exec(defaultOptionsInsert(programFolder, recordings)))
			return false;
	} else if (utility.CompareNoCase(error, "table Options already exists") != 0) {
		return false;
	} else if (optionsRowMissing(db) && !db.IsReadOnly()) {
		// Without its row no option is ever remembered: the row is made again with its defaults.
		if (!db.Exec(defaultOptionsInsert(programFolder, makeRecordingsFolder())))
			return false;
	}

	for (const Schema::Table *table : {&Schema::Groups, &Schema::History, &Schema::Contacts, &Schema::User})
		db.Exec(Schema::CreateStatement(*table));
	return true;
}
