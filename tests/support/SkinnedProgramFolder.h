// What the tests of one of the program's panes start from: a program folder of the test's own with the program's
// skin written into it and loaded, and an SDK dispatcher for the stand-in instances whose events the test raises
// itself.
#pragma once

#include "tavrel/Tavrel.h"

#include <string>

// The folder is taken as the program's (as if its executable were there), the skin written into it and loaded.
// A failure fails the test (wrap it in ASSERT_NO_FATAL_FAILURE where the set-up goes on after it).
void UseSkinnedProgramFolder(const std::string &program);
// The skin released and the program's folder the test program's own again.
void LeaveSkinnedProgramFolder();

// Frees every event it is given, and does nothing else.
Tavrel::AbstractCallbackDispatcher &EventFreeingDispatcher();
