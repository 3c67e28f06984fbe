/*
 * Each accessor owns a function-local static, built on its first call and destroyed at exit in
 * reverse construction order.
 */
#include "core/ProgramObjects.h"

#include "core/OptionsInfo.h"
#include "core/TavSQL.h"
#include "core/UserInfo.h"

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
