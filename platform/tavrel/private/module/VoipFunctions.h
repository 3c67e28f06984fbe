// The table of the SDK's flat functions that the VoIP module hands the program: one pointer per function of
// tavrel/Tavrel.h (TavrelFunctions.inc is written from the header by the build). The module and the program are
// built from the same tree, so the table's layout is the same on both sides.
#pragma once

#include "tavrel/Tavrel.h"

struct VoipFunctions {
#define TAVREL_FUNCTION(result, name, parameters, arguments, failure) result(*name) parameters;
#define TAVREL_FUNCTION_OFF_THREAD TAVREL_FUNCTION
#include "tavrel/TavrelFunctions.inc"
#undef TAVREL_FUNCTION_OFF_THREAD
#undef TAVREL_FUNCTION
};

// The one symbol the program looks up in the module.
#define ORVANE_VOIP_ENTRY "OrvaneVoipFunctions"
extern "C" const VoipFunctions *OrvaneVoipFunctions();
