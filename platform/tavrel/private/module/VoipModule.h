// The program's side of the VoIP module: liblinphone and the stack under it are a module the program loads at
// the first SDK call (in practice at the first sign-in), so the login window starts without them. The SDK's
// flat functions in the program (TavrelForwarding.cpp) pass each call to the module's table.
#pragma once

#include "VoipFunctions.h"

#include <string>

namespace VoipModule {

// The module's functions, loaded at the first call (from any thread, once); null when the module cannot be
// loaded, which is then written to standard error once with the reason.
const VoipFunctions *Functions();

// Where the module is looked for: beside the program, then where the install rules put it for the program's
// folder, then where the build wrote it.
std::string Path();

} // namespace VoipModule
