// Loading the Options row into OptionsInfo at start.
#include "core/BrindleApp.h"

#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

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
