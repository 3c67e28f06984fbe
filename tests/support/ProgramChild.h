// The real program started as a child of a test, as a desktop session starts it: what it writes to the terminal goes
// to one log file, made afresh, and its environment is the test's with the given changes. The environment is made
// before the fork, so the child only redirects and executes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ProgramChild {

// Each change is "NAME=value" (set) or "NAME" (removed).
using Changes = std::vector<std::string>;

// The changes a program on the X server display needs, with folder as its runtime folder (made here, as a desktop
// session has one; Qt complains on the terminal without it). An empty display: Qt's offscreen platform.
Changes OnDisplay(const std::string &display, const std::string &runtimeFolder);

// Starts program (argv[0] is its file name); the child's pid, or -1 when it could not be forked.
pid_t Start(const std::string &program, const std::string &log, const Changes &changes);

} // namespace ProgramChild
