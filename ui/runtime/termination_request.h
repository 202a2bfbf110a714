#pragma once
// Requests to end the program from outside it: SIGTERM (the desktop session
// ends, `kill`) and SIGINT (Ctrl+C in a terminal). Once the program asks for
// them, these signals no longer end the process at once: the handler only
// writes a byte into a pipe (async-signal-safe, on whatever thread the
// system picked), and the runtime reads it on the UI thread, from whichever
// loop runs then (the program's, a modal dialog's, a message box's), and
// calls the program, which ends as it ends when its window is closed.

#include <functional>

// UI thread, while the runtime lives. Sets what the next SIGTERM or SIGINT
// does: `onRequest` runs once, on the UI thread; signals after it are
// ignored (logged), so a second one while the program is ending neither
// kills it nor starts the end again. Signals ignored before this call do not
// count. An empty `onRequest` gives both signals back the action they had
// before the first call.
void OnTerminationRequest(std::function<void()> onRequest);

// The runtime's end: no request runs any more, and signals taken stay
// ignored until the process ends (main's end may still have work to do).
void StopTerminationRequests();
