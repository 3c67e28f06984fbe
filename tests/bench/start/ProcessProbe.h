// What a running process costs, read from /proc: resident size, mapped shared objects, CPU time and wake-ups
// (context switches) summed over its threads.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace ProcessProbe {

// VmRSS in kB; -1 when the process is gone.
long ResidentKb(pid_t pid);
// Resident kB by what is mapped ("[heap]", "[anon]" for anonymous memory, else the file's name), largest first.
std::vector<std::pair<std::string, long>> ResidentByMapping(pid_t pid);
// Distinct shared objects (".so" files) in its address space.
int MappedObjects(pid_t pid);
// User and system CPU time of every thread, in seconds.
double CpuSeconds(pid_t pid);
// User and system CPU time of the main thread (the program's window thread), in seconds.
double MainThreadCpuSeconds(pid_t pid);
// Voluntary and involuntary context switches of every thread: each is a wake-up of the process.
long ContextSwitches(pid_t pid);

} // namespace ProcessProbe
