#pragma once
// Which thread is the UI thread, and a check for the routines that wait (a
// request to the school, a libVLC stop): on the UI thread they would freeze
// the window, so debug and test builds refuse them there.
// Any thread.

// The UI runtime names its thread once it is made; before that, and in a
// program without a runtime, no thread is the UI thread.
void MarkUiThread();
// The runtime ended: no thread is the UI thread any more.
void UnmarkUiThread();
bool OnUiThread();

// Marks the UI thread's work for the runtime (a window message, a queued
// step) for as long as it lives; scopes nest.
class UiWorkScope {
 public:
  UiWorkScope();
  ~UiWorkScope();
  UiWorkScope(const UiWorkScope&) = delete;
  UiWorkScope& operator=(const UiWorkScope&) = delete;
};

// Debug and test builds: in the UI thread's work for the runtime, writes
// "<routine> ran on the UI thread" with the calling stack to standard error
// and the log, then aborts.
// Release builds: nothing. A test's own thread that hosts a runtime and
// calls the school outside any window message is not refused.
void RefuseOnUiThread(const char* routine);
