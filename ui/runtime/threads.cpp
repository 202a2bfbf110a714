// Worker threads and the way back to the UI thread.
#include "ui/runtime/threads.h"

#include <system_error>
#include <thread>

#include "ui/runtime/message_queue.h"
#include "ui/runtime/window.h"

bool StartWorkerThread(std::function<void()> work) {
  // std::thread throws when the system cannot start a thread; the caller then gets false and the
  // work never runs.
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool RunOnUiThread(HWND window, const std::function<void()>& step) {
  bool ran = false;
  auto runStep = [&] {
    // Tested on the UI thread right before the step, so a window destroyed while the step was
    // queued is noticed.
    if (window && !IsWindow(window)) return;
    step();
    ran = true;
  };
  if (IsMessageQueueThread())
    runStep();
  else
    CallOnUiThread(runStep);
  return ran;
}

void PostToUiThread(std::function<void()> step) { PostUiTask(std::move(step)); }
