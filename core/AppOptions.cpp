// Loading the Options row into OptionsInfo at start.
#include "core/BrindleApp.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"

void CBrindleApp::LoadOptions()
{
	std::string error;
	const bool ok = theDatabase().Exec("select * from Options", OnOptionsRow, this, error);
	// Start-up waits for this flag, so it is set also when the statement failed or gave no row.
	if (!ok || !OptionsLoaded())
		SetOptionsLoaded(true);
}

int CBrindleApp::OnOptionsRow(void *application, int columns, char **values, char **names)
{
	OptionsInfo &options = theOptions();
	for (int i = 0; i < columns; ++i)
		options.LoadColumn(names ? names[i] : nullptr, values ? values[i] : nullptr);
	if (application)
		static_cast<CBrindleApp *>(application)->SetOptionsLoaded(true);
	return 0;
}

std::string CBrindleApp::StoredLanguage()
{
	TavUtility utility;
	std::string programFolder;
	utility.GetAppDirectory(programFolder, 1);
	TavSQL db;
	if (!db.OpenReadOnly(utility.AnsiToUtf8(programFolder + "/data/Data.db")))
		return {};
	char **table = nullptr;
	int rows = 0, columns = 0;
	std::string error;
	std::string language;
	if (db.Query("select Language from Options where ID = 1", table, rows, columns, error) && rows > 0 &&
	    table[columns])
		language = table[columns];
	TavSQL::FreeTable(table);
	return language;
}
