#pragma once
// Watches the UI thread for stalls: a timer on the UI thread beats every
// 20 ms, a watcher thread notices when the beats stop, and each stall longer
// than 100 ms goes to the log ("UI thread stalled 230 ms in media: message
// 0x113") with the last window message that began before it. On when the
// environment has ORVIK_STALL_MONITOR=1 (the end-to-end tests and the
// benchmarks): the beat costs wake-ups an idle program should not pay.
// ORVIK_STALL_MS=N logs the stalls longer than N ms instead.

// UI thread: starts the beat and the watcher when the environment asks for
// them. StopStallMonitor ends both; the runtime calls them.
void StartStallMonitor();
void StopStallMonitor();

// UI thread, at each window message: what the UI thread does now.
void NoteUiActivity(const char* windowClass, unsigned message);
