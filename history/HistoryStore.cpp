#include "history/HistoryStore.h"

#include "core/ProgramObjects.h"
#include "core/StoreWarning.h"
#include "core/TavSQL.h"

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
