// The tables of the local database, column by column with their declared types, and the version texts the
// start-up version check compares with.
#pragma once

#include <span>
#include <string>

namespace DatabaseSchema {

constexpr const char *MainVersion = "2.2";
constexpr const char *TableVersion = "2.2.2017.0.06";

// How the default Options row fills a column.
enum class DefaultKind {
	None,             // not part of the default row (stays NULL)
	Integer,          // the value text as a number
	Text,             // the value text
	Base64Text,       // base64url of the value text
	ProgramFolder,    // base64url of the program folder
	RecordingsFolder, // base64url of the recordings folder
	Null,             // left NULL
};

struct Column {
	const char *name;
	const char *type;
	DefaultKind kind = DefaultKind::None;
	const char *value = "";
};

struct Table {
	const char *name;
	std::span<const Column> columns;
};

extern const Table Version;
extern const Table Options;
extern const Table Groups;
extern const Table History;
extern const Table Contacts;
extern const Table User;

// "create table <name> (<column> <type>, ...)".
std::string CreateStatement(const Table &table);

} // namespace DatabaseSchema
