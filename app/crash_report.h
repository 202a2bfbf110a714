#pragma once
// Crash reports. On a fatal signal or an uncaught exception the program writes
// userFolder + seconds since 1970 + ".dmp" (in the working directory before
// the first login): signal and code, faulting address, process and thread,
// registers, backtrace, memory map and program version. Then it ends with
// the same signal, so nothing is left hanging.

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, run
// on an alternate stack (a stack overflow of the calling thread is reported
// too), and the std::terminate handler. Call once, on the main thread.
void InstallCrashReport();
