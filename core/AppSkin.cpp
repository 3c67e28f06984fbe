/*
 * Makes the skin folders and loads the skin layout file. When loading fails, it closes the
 * database, because start-up stops on a false result.
 */
#include "core/BrindleApp.h"

#include "core/ProgramObjects.h"
#include "core/TavSQL.h"

#include "uikit/UIKit.h"
#include "win/Files.h"

bool CBrindleApp::LoadSkin()
{
	const CString program = GetAppDirectory();
	CreateDirectoryW(program + L"Skins", nullptr);
	CreateDirectoryW(program + L"Skins/Orvane", nullptr);
	if (LibUIDK::LoadSkinFile(program + L"Skins/Orvane/the.xui", 1) == LibUIDK::SKIN_LOADED) {
		// The skin menu class is registered only after the skin has loaded.
		LibUIDK::RegisterSkinMenuClass();
		return true;
	}
	theDatabase().Close();
	return false;
}
