#pragma once
// Ending the process once the program's loop has returned: worker threads
// may still run, so nothing may wait for them or destroy what they use.

// Flushes the standard streams and ends the process with `code`, without
// static destructors that could race with worker threads.
[[noreturn]] void EndProcessNow(int code = 0);
