#pragma once
// Internal to the runtime: the UI thread's queue. Posted messages, posted work
// and calls from workers travel as events to a single receiver on the UI
// thread, so they run in the order they were queued. The queue also keeps the
// quit state and the stack of loops that the quit message ends.

#include <cstddef>
#include <functional>
#include <optional>

class QEventLoop;

// UI thread, once the application object exists: makes it the UI thread.
void StartMessageQueue();
// Refuses new work and releases every worker still waiting (its call fails);
// a call whose task is already running finishes normally.
void ReleaseMessageQueue();
// Drops what is still queued; the queue can be started again afterwards.
void StopMessageQueue();

bool IsMessageQueueThread();

// Any thread: runs `task` on the UI thread later. False when nothing runs it.
bool PostUiTask(std::function<void()> task);
// From a worker: runs `task` on the UI thread and waits until it has run.
// False when the queue was released before the task could run.
bool CallOnUiThread(const std::function<void()>& task);
// Workers waiting in CallOnUiThread right now (tests use it to know a call
// is queued).
std::size_t WaitingCallCount();

// UI thread: sets the quit state and ends every running loop.
void RequestQuit(int exitCode);
bool QuitRequested();
// Runs `loop` until it is exited or the quit message arrives. Returns the
// quit exit code when the quit state ended it (or was already set). The quit
// state is cleared once the outermost loop has returned.
std::optional<int> RunUiLoop(QEventLoop& loop);
