// A test program may run a part of itself as a child process (two starts at the same moment, say): the child is
// the same executable started with ORVANE_TEST_CHILD_ROLE=<name> in its environment, and runs the role
// registered under that name, with the Qt application made, instead of the tests.
#pragma once

#include <functional>
#include <string>

inline constexpr const char *ChildRoleVariable = "ORVANE_TEST_CHILD_ROLE";

using ChildRole = std::function<int()>;

// For a namespace-scope initialiser: registers the role and returns true.
bool RegisterChildRole(const std::string &name, ChildRole role);
// Runs the named role and returns its exit code; 127 when no role has that name.
int RunChildRole(const std::string &name);
