#pragma once
// Worker threads and the way back to the UI thread.

#include <functional>

#include "ui/runtime/win_types.h"

// Starts a short-lived detached worker with the default stack and priority.
// Returns false when the thread could not be started.
bool StartWorkerThread(std::function<void()> work);

// Runs `step` on the UI thread and waits for it to finish. From the UI thread
// it runs at once. When `window` is given and its window is gone by the time
// the step would run, the step is skipped. Returns true when the step ran.
// A worker must not hold a lock here that a UI-thread handler takes.
bool RunOnUiThread(HWND window, const std::function<void()>& step);

// Queues `step` to run on the UI thread later, without waiting (any thread).
void PostToUiThread(std::function<void()> step);
