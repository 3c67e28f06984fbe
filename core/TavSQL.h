// The program's one path to SQLite: a connection to one file, statements with a per-row callback or into a
// result table, and a lazy reopen of the last file after Close.
//
// Every value that comes from the user, a file or the network reaches SQL text through SqlFormat's %q/%Q
// (the engine's own quoting), never by pasting it into the text.
#pragma once

#include <string>

struct sqlite3;

class TavSQL {
public:
	using RowCallback = int (*)(void *argument, int columns, char **values, char **names);

	TavSQL() = default;
	virtual ~TavSQL();
	TavSQL(const TavSQL &) = delete;
	TavSQL &operator=(const TavSQL &) = delete;

	// path is UTF-8. False for an empty path or when the engine refuses; a refused open leaves the failed
	// connection in place, so statements fail until a successful Open.
	bool Open(const std::string &path);
	// Opens an existing file for reading only: nothing is created or written through this connection.
	bool OpenReadOnly(const std::string &path);
	bool Reopen();
	void Close();
	bool IsOpen() const { return m_db != nullptr; }
	const std::string &Path() const { return m_path; }

	// False for empty SQL, a failed reopen, or an engine error (whose message goes into error).
	bool Exec(const std::string &sql, RowCallback callback, void *argument, std::string &error);
	bool Exec(const std::string &sql);
	// The column names then every row's values; release with FreeTable. NULL values are null entries.
	bool Query(const std::string &sql, char **&table, int &rows, int &columns, std::string &error);
	static void FreeTable(char **table);
	bool TableExists(const std::string &name);

	// The number of rows the last statement changed.
	int Changes() const;
	// Whether the open file takes no writes (its mode, its folder or the medium forbid them).
	bool IsReadOnly() const;
	// Whether the last failed statement was refused by a constraint (a key stored already), not by the file.
	bool LastFailureWasConstraint() const;
	// Whether a transaction is open: the engine ends one itself when a failure undoes it whole (a full disk).
	bool InTransaction() const;

private:
	bool ensureOpen();

	sqlite3 *m_db = nullptr;
	std::string m_path;
	bool m_readOnly = false;
	int m_lastError = 0;
};

// sqlite3_mprintf as a std::string: %q doubles quotes inside a literal, %Q adds the quotes (NULL for a null
// pointer), %w quotes an identifier. The SQL-building helper every statement with outside values uses.
std::string SqlFormat(const char *format, ...);
// 'value' with its quotes doubled.
std::string SqlQuote(const std::string &value);

// Reads a cell of a Query result by column name, without regard to case; null when absent or NULL.
const char *SqlCell(char **table, int columns, int row, const char *column);
