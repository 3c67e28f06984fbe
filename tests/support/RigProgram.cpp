#include "support/RigProgram.h"

#include "core/Crypto.h"
<<<<<<< HEAD
=======
#include "core/DatabaseSchema.h"
#include "core/OptionsInfo.h"
#include "core/ProgramObjects.h"
#include "core/TavSQL.h"
#include "core/TavUtility.h"
#include "core/app/BrindleApp.h"
#include "localisation/LanguageStrings.h"
>>>>>>> app-floor
#include "rig/KamailioRig.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

<<<<<<< HEAD
=======
void LoadProgramSkinAndEnglish()
{
	CBrindleApp app;
	app.ExtractSkinFiles();
	app.DeleteLanguageFiles();
	ASSERT_EQ(LibUIDK::LoadSkinFile(TavUtility::GetAppDirectory() + L"Skins/Orvane/the.xui", 1), LibUIDK::SKIN_LOADED);
	ASSERT_TRUE(LoadLanguageStrings(CString(ORVANE_SOURCE_DIR "/resources/language/SP_ENG.ini")));
}

void PrepareProgramState(const std::string &databasePath)
{
	theOptions() = OptionsInfo();
	theOptions().EnableAudioCodec1 = "G.711 uLaw";
	SetModalRunHook([](CWnd &window) { window.EndDialog(IDCLOSE); });
	ASSERT_TRUE(theDatabase().Open(databasePath));
	ASSERT_TRUE(theDatabase().Exec(DatabaseSchema::CreateStatement(DatabaseSchema::History)));
}

>>>>>>> app-floor
UserInfo RigAccount(const std::string &user, const std::string &server, const std::string &password)
{
	UserInfo account;
	account.UserName = user;
	account.AuthName = user;
	EXPECT_TRUE(Crypto::Encrypt(password.empty() ? KamailioRig::password(user) : password, account.Password));
	account.ProxyServer = server;
	account.ProxyPort = KamailioRig::kPort;
	account.displayName = user;
	account.Transport = 0;
	account.RegVal = 60;
	return account;
}

void PrepareRigProgram(ProgramState &program, std::initializer_list<const DatabaseSchema::Table *> tables)
{
	ASSERT_NO_FATAL_FAILURE(program.FreshOptions({kRigAudioCodec}));
	program.CloseEveryModalRun();
	if (tables.size() != 0) {
		ASSERT_NO_FATAL_FAILURE(program.OpenDatabase(kRigDatabase, tables));
	}
}
