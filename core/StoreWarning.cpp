#include "core/StoreWarning.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"

#include "win/MessageBox.h"

#include <atomic>

namespace {

std::atomic<bool> reported{false};

} // namespace

std::string StoreCannotWriteText(const std::string &databasePath, const std::string &reason)
{
	return "Orvane cannot write to its database " + databasePath + " (" + reason +
	       "). Calls are not added to the history and account changes are not kept until the file can be "
	       "written again; everything else goes on working.";
}

bool ReportStoreCannotWrite(const std::string &reason)
{
	if (reported.exchange(true))
		return false;
	AfxMessageBox(CStringFromUtf8(StoreCannotWriteText(theDatabase().Path(), reason)), MB_OK | MB_ICONINFORMATION);
	return true;
}

void ResetStoreWarning() { reported = false; }
