// Waiting in tests: runs the Qt event loop until a condition holds or the time is up (never a bare sleep).
#pragma once

#include <functional>

// True as soon as condition() holds; false after timeoutMs. condition() is asked once per poll and not again
// once it has held, so it may consume what it finds.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
// Runs the event loop for about ms milliseconds (to let something that must NOT happen get its chance).
void RunEventsFor(int ms);
