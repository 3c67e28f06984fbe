/*
 * Builds the database-write warning from a language string, the database path and the reason, and
 * shows it at most once until reset.
 */
#include "core/StoreWarning.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TextConversions.h"
#include "localisation/LanguageStrings.h"

#include "win/MessageBox.h"

#include <atomic>

namespace {

constexpr int kStoreWarningText = 37005;

std::atomic<bool> reported{false};

} // namespace

CString StoreCannotWriteText(const std::string &databasePath, const std::string &reason)
{
	return theStrings().Get(L"APP_INSTANCE", kStoreWarningText) + L"\n\n" + CStringFromUtf8(databasePath) + L" (" +
	       CStringFromUtf8(reason) + L")";
}

bool ReportStoreCannotWrite(const std::string &reason)
{
	// exchange sets the flag and returns its old value in one step, so of concurrent callers only
	// one shows the box.
	if (reported.exchange(true))
		return false;
	AfxMessageBox(StoreCannotWriteText(theDatabase().Path(), reason), MB_OK | MB_ICONINFORMATION);
	return true;
}

void ResetStoreWarning() { reported = false; }
