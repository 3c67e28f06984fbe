/*
 * Builds one History insert through SqlFormat, quoting both texts with %Q, and runs it on the
 * shared database.
 */
#include "calls/HistoryHandOver.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

void StoreHistoryRow(const std::string &text, const std::string &caption, int callType)
{
	const std::string sql = SqlFormat("insert into History (History, Number, CallType) values (%Q, %Q, %d)",
		text.c_str(), caption.c_str(), callType);
	theDatabase().Exec(sql);
}
