#pragma once
// Which thread is the UI thread, and two checks: one for the routines that
// wait (a request to the school, a libVLC stop), which on the UI thread would
// freeze the window, and one for the routines of the UI thread itself (a
// window message), which a worker must hand over with a guard instead.
// Debug and test builds refuse either on the wrong thread.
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

// Debug and test builds: on any thread but the UI thread, while there is one,
// writes "<routine> was called off the UI thread" with the calling stack to
// standard error and the log, then aborts: a worker reaches the UI thread
// only with PostToUi or CallOnUi and a guard (ui/runtime/ui_thread.h).
// Release builds: nothing. Before the runtime names its thread, and after
// it ended, no thread is refused.
void RefuseOffUiThread(const char* routine);
