// The VoIP module's side: the table of its flat functions.
#include "VoipFunctions.h"

extern "C" __attribute__((visibility("default"))) const VoipFunctions *OrvaneVoipFunctions()
{
	static const VoipFunctions functions = {
#define TAVREL_FUNCTION(result, name, parameters, arguments, failure) &name,
#define TAVREL_FUNCTION_OFF_THREAD TAVREL_FUNCTION
#include "tavrel/TavrelFunctions.inc"
#undef TAVREL_FUNCTION_OFF_THREAD
#undef TAVREL_FUNCTION
	};
	return &functions;
}
