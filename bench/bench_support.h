#pragma once
// Helpers the benchmarks share: their command-line options and the memory
// figures of a process.

#include <sys/types.h>

// The integer after `name` on the command line ("--rounds 7"); `fallback`
// when it is not there.
int IntOption(int argc, char** argv, const char* name, int fallback);

// A memory figure of /proc/PID/status ("VmRSS", "VmHWM", ...) in bytes; 0
// when the process or the field is not there.
long ProcessMemoryBytes(pid_t pid, const char* field);
