// liblinphone used directly, as its own documentation shows it: one core on the main thread, iterated every
// 20 ms, registering one account at the rig until SIGTERM, then unregistering. The benchmark runs it as a child
// process beside the program to compare what each costs.
#pragma once

#include <string>

// The argument that makes the benchmark run as the agent: `orvane-bench-start --direct <folder> <user>`.
inline constexpr const char *kDirectAgentArgument = "--direct";

// Runs until SIGTERM; 0 when it registered and unregistered.
int RunDirectAgent(const std::string &folder, const std::string &user);
