#include "core/ProgramObjects.h"

#include "core/BrindleApp.h"
#include "core/OptionsInfo.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"

CBrindleApp &theApp()
{
	static CBrindleApp app;
	return app;
}

TavSQL &theDatabase()
{
	static TavSQL database;
	return database;
}

UserInfo &theUser()
{
	static UserInfo user;
	return user;
}

OptionsInfo &theOptions()
{
	static OptionsInfo options;
	return options;
}
