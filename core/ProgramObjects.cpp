#include "core/ProgramObjects.h"

#include "core/BrindleApp.h"
#include "core/TavSQL.h"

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
