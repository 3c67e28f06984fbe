// Entry point of the softphone.
#include "core/ProgramObjects.h"
#include "core/app/BrindleApp.h"

int main(int argc, char **argv)
{
	// The program-wide objects in their fixed order; being function statics, they go in the reverse order
	// after main returns.
	CBrindleApp &app = theApp();
	theDatabase();
	theUser();
	theOptions();
	theStrings();
	return app.WinMain(argc, argv);
}
