/*
 * Wraps one SQLite connection, remembering its path and whether it was opened read-only, so Exec,
 * Query and TableExists reopen a closed connection the same way before running. Failures keep the
 * primary result code for LastFailureWasConstraint and hand the engine's message to the caller;
 * query tables come from sqlite3_get_table and are released through FreeTable.
 */
#include "core/TavSQL.h"

#include "core/TavUtility.h"

#include <sqlite3.h>

#include <cstdarg>

TavSQL::~TavSQL() { Close(); }

bool TavSQL::Open(const std::string &path)
{
	if (path.empty())
		return false;
	Close();
	m_readOnly = false;
	if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
		return false;
	sqlite3_busy_timeout(m_db, 2000); // a second instance may be starting at the same moment
	m_path = path;
	return true;
}

bool TavSQL::OpenReadOnly(const std::string &path)
{
	if (path.empty())
		return false;
	Close();
	m_readOnly = true;
	m_path = path;
	if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
		return false;
	sqlite3_busy_timeout(m_db, 2000);
	return true;
}

// Repeats whichever of Open or OpenReadOnly ran last, with its path.
bool TavSQL::Reopen() { return m_readOnly ? OpenReadOnly(m_path) : Open(m_path); }

bool TavSQL::InTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

bool TavSQL::IsReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

void TavSQL::Close()
{
	if (m_db) {
		sqlite3_close(m_db);
		m_db = nullptr;
	}
}

bool TavSQL::ensureOpen() { return m_db || Reopen(); }

bool TavSQL::Exec(const std::string &sql, RowCallback callback, void *argument, std::string &error)
{
	if (sql.empty() || !ensureOpen())
		return false;
	char *message = nullptr;
	const int result = sqlite3_exec(m_db, sql.c_str(), callback, argument, &message);
	if (result == SQLITE_OK)
		return true;
	// Only the low byte, the primary code, is kept, so extended codes such as the constraint
	// variants compare equal to SQLITE_CONSTRAINT.
	m_lastError = result & 0xFF;
	// The engine's message is preferred; without one the generic text for the code is used.
	error = message ? message : sqlite3_errstr(result);
	sqlite3_free(message);
	return false;
}

bool TavSQL::Exec(const std::string &sql)
{
	std::string ignored;
	return Exec(sql, nullptr, nullptr, ignored);
}

bool TavSQL::Query(const std::string &sql, char **&table, int &rows, int &columns, std::string &error)
{
	// Cleared first so a refused call leaves nothing for the caller to free.
	table = nullptr;
	rows = columns = 0;
	if (sql.empty() || !ensureOpen())
		return false;
	char *message = nullptr;
	const int result = sqlite3_get_table(m_db, sql.c_str(), &table, &rows, &columns, &message);
	if (result == SQLITE_OK)
		return true;
	m_lastError = result & 0xFF;
	error = message ? message : sqlite3_errstr(result);
	sqlite3_free(message);
	if (table) {
		sqlite3_free_table(table);
		table = nullptr;
	}
	rows = columns = 0;
	return false;
}

void TavSQL::FreeTable(char **table)
{
	if (table)
		sqlite3_free_table(table);
}

bool TavSQL::TableExists(const std::string &name)
{
	if (name.empty() || !ensureOpen())
		return false;
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	// SqlQuote puts the name in single quotes and doubles any quote inside, so the name stays one
	// literal.
	const bool ok = Query("select * from sqlite_master where type = 'table' and name = " + SqlQuote(name), table, rows,
	                      columns, error);
	FreeTable(table);
	return ok && rows > 0;
}

bool TavSQL::LastFailureWasConstraint() const { return m_lastError == SQLITE_CONSTRAINT; }

int TavSQL::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

std::string SqlFormat(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	// A null result, as on allocation failure, gives an empty string.
	char *text = sqlite3_vmprintf(format, args);
	va_end(args);
	std::string out = text ? text : "";
	sqlite3_free(text);
	return out;
}

std::string SqlQuote(const std::string &value) { return SqlFormat("%Q", value.c_str()); }

const char *SqlCell(char **table, int columns, int row, const char *column)
{
	if (!table || !column || row < 0)
		return nullptr;
	TavUtility utility;
	for (int c = 0; c < columns; ++c)
		if (table[c] && utility.CompareNoCase(table[c], column) == 0)
			return table[(row + 1) * columns + c];
	return nullptr;
}
