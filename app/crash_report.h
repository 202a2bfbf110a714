#pragma once
// Crash reports. On a fatal signal or an uncaught exception the program writes
// userFolder + seconds since 1970 + ".dmp" (in the working directory before
// the first login): signal and code, faulting address, process and thread,
// the program log's path ("log: ..."), registers, backtrace, memory map and
// program version. It then appends an error line to the program log naming
// the report by its full path (or saying that none could be written), so
// the log's folder leads to it. Then it ends with the same signal, so
// nothing is left hanging.

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, run
// on an alternate stack (a stack overflow of the calling thread is reported
// too), and the std::terminate handler. Reads where the log goes and the
// local time's offset once, here. Call once, on the main thread.
void InstallCrashReport();
// The handler runs in a signal context: it uses only async-signal-safe calls
// (open, write, read, close, mkdir, clock_gettime, syscall, sigaction), plus
// backtrace, whose library is loaded before any crash, and
// backtrace_symbols_fd, which allocates nothing; OnUiThread reads the
// thread's own id and an atomic.
