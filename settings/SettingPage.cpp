#include "settings/SettingPage.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

CSettingPage::CSettingPage() = default;
CSettingPage::~CSettingPage() = default;

bool CSettingPage::UpdateOptionsRow(const std::string &statement)
{
	TavSQL &database = theDatabase();
	// A missing row changes nothing without an error, and still leaves the stored options behind.
	return database.Exec(statement) && database.Changes() > 0;
}
