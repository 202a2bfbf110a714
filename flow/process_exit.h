#pragma once
// Ending the process at once: the buttons that quit the program do not wait
// for a message loop, and worker threads may still run.

// Flushes the standard streams and ends the process with `code`, without
// static destructors that could race with worker threads.
[[noreturn]] void EndProcessNow(int code = 0);
