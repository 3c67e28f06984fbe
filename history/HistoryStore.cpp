#include "history/HistoryStore.h"

#include "core/ProgramObjects.h"
#include "core/StoreWarning.h"
#include "core/TavSQL.h"

#include <cstdlib>

namespace {

// Calls that start in the same second with the same duration have the same text; each further one gets one
// more trailing blank, which reads the same (time, four blanks, duration) and keeps every key distinct.
constexpr int MaxSameSecondRows = 64;

} // namespace

bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType, std::string &storedKey)
{
	TavSQL &db = theDatabase();
	std::string key = text;
	std::string error;
	for (int attempt = 0; attempt < MaxSameSecondRows; ++attempt, key += ' ') {
		const std::string sql = SqlFormat("insert into History (History, Number, CallType) values (%Q, %Q, %d)",
		                                  key.c_str(), caption.c_str(), callType);
		error.clear();
		if (db.Exec(sql, nullptr, nullptr, error)) {
			storedKey = key;
			return true;
		}
		if (!db.LastFailureWasConstraint())
			break;
	}
	ReportStoreCannotWrite(error.empty() ? std::string("the history row was refused") : error);
	return false;
}

bool StoreHistoryRow(const std::string &text, const std::string &caption, int callType)
{
	std::string storedKey;
	return StoreHistoryRow(text, caption, callType, storedKey);
}

void DeleteHistoryRow(const std::string &key)
{
	if (key.empty())
		return;
	theDatabase().Exec(SqlFormat("delete from History where History = %Q", key.c_str()));
}

void DeleteHistoryRows(const std::vector<std::string> &keys)
{
	if (keys.empty())
		return;
	TavSQL &db = theDatabase();
	// One transaction: a file sync for the lot, not one per row.
	const bool inTransaction = db.Exec("begin");
	for (const std::string &key : keys)
		DeleteHistoryRow(key);
	if (inTransaction)
		db.Exec("commit");
}

void DeleteHistoryRowsBefore(std::int64_t rowid)
{
	theDatabase().Exec(SqlFormat("delete from History where rowid < %lld", static_cast<long long>(rowid)));
}

void ReadHistoryRowsBefore(std::int64_t rowid, int (*callback)(void *, int, char **, char **), void *argument)
{
	std::string error;
	theDatabase().Exec(SqlFormat("select rowid, History, Number, CallType from History where rowid < %lld order by "
	                             "rowid desc",
	                             static_cast<long long>(rowid)),
	                   callback, argument, error);
}

std::int64_t HistoryRowsEstimate()
{
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	std::int64_t highest = 0;
	if (theDatabase().Query("select max(rowid) as Highest from History", table, rows, columns, error) && rows > 0)
		if (const char *cell = SqlCell(table, columns, 0, "Highest"))
			highest = std::strtoll(cell, nullptr, 10);
	TavSQL::FreeTable(table);
	return highest;
}
