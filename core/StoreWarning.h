// The one warning that the local database takes no writes. Losing history rows without a word is worse than a
// message, and a message for every lost row would stop the user working: it is shown once per run.
#pragma once

#include "win/CString.h"

#include <string>

// The text of the warning in the program's language (what is not kept), then the database file (UTF-8) and the
// engine's reason.
CString StoreCannotWriteText(const std::string &databasePath, const std::string &reason);

// Shows the warning the first time it is called in a run (an informational message box; the program goes on);
// later calls do nothing. True when this call showed it.
bool ReportStoreCannotWrite(const std::string &reason);

// Lets the next report show again (a new run of start-up in the same process).
void ResetStoreWarning();
