#include "calls/CallLinesHost.h"

namespace {

CallLinesHost *g_testHost = nullptr;

} // namespace

CallLinesHost *TheCallLinesHost() { return g_testHost; }

void SetCallLinesHostForTesting(CallLinesHost *host) { g_testHost = host; }
