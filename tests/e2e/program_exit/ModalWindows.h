#pragma once

#include <string>

// The number of mapped top-level windows the X server at display holds in the application-modal state (a program
// waiting for its user); -1 when the display cannot be opened.
int CountModalWindows(const std::string &display);
