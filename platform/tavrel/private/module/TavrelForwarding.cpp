// The SDK's flat functions in the program: each passes its call to the VoIP module's function of the same name,
// loading the module at the first call. Without the module no handle can exist, so each gives what the header
// gives for a handle that does not exist, and Tavrel_initialize fails as when the stack cannot start.
#include "VoipModule.h"

namespace {

TAVREL_HANDLE StackCannotStart(int *errorCode)
{
	if (errorCode)
		*errorCode = 3;
	return nullptr;
}

} // namespace

#define TAVREL_FUNCTION(result, name, parameters, arguments, failure) \
	result name parameters \
	{ \
		const VoipFunctions *module = VoipModule::Functions(); \
		if (!module) \
			return failure; \
		return module->name arguments; \
	}
#include "tavrel/TavrelFunctions.inc"
#undef TAVREL_FUNCTION
