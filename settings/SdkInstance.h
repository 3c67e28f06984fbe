// The main window's SDK instance, as the pages that load their values only while signed in ask for it.
#pragma once

#include "tavrel/Tavrel.h"

// Null while signed out, and while there is no main window.
TAVREL_HANDLE CurrentSdkHandle();
