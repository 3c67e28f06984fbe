// Kept apart from the test: Xlib's macros clash with GoogleTest's names.
#pragma once

#include <sys/types.h>

#include <string>

// Sets the input focus on the largest viewable top-level window of process pid (its _NET_WM_PID) at display, then
// presses BackSpace (which empties the main window's number box, from inside it or not) and types the text's
// characters (letters and digits) and Return through XTest, as a user's keys reach it: entering a number again
// replaces it. False when the display cannot be opened, it has no XTest, or the process shows no window there.
bool TypeIntoWindowOf(const std::string &display, pid_t pid, const std::string &text);
