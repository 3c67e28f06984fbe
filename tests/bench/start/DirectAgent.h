// liblinphone used directly, as its own documentation shows it: one core on the main thread, iterated every
// 20 ms, registering one account at the rig until SIGTERM, then unregistering; SIGUSR1 places a call to the rig's
// answering peer. The benchmark runs it as a child process beside the program to compare what each costs.
#pragma once

#include <string>

// The argument that makes the benchmark run as the agent: `orvane-bench-start --direct <folder> <user>`.
inline constexpr const char *kDirectAgentArgument = "--direct";

// The user the agent calls on SIGUSR1, at the rig's domain.
inline constexpr const char *kDirectAgentCallee = "bob";
// The file in the agent's folder that holds, in nanoseconds of CLOCK_REALTIME, when it began to sign in: before
// its core was made, as the program's sign-in makes its SDK instance.
inline constexpr const char *kDirectAgentSignInFile = "sign-in-start";

// Runs until SIGTERM; 0 when it registered and unregistered.
int RunDirectAgent(const std::string &folder, const std::string &user);
