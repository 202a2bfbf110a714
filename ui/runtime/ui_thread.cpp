// The way from any thread to the UI thread: guarded steps on the runtime's
// queue, and the workers that send them.
#include "ui/runtime/ui_thread.h"

#include <system_error>
#include <thread>

#include "ui/runtime/message_queue.h"
#include "ui/runtime/window.h"

UiGuard UiGuard::Always() { return UiGuard(std::function<bool()>()); }

UiGuard UiGuard::ForWindow(HWND window) {
  return UiGuard([window] { return window != nullptr && IsWindow(window); });
}

UiGuard UiGuard::And(UiGuard other) const {
  return UiGuard([first = *this, second = std::move(other)] { return first.Holds() && second.Holds(); });
}

bool PostToUi(UiGuard guard, std::function<void()> step) {
  return PostUiTask([guard = std::move(guard), step = std::move(step)] {
    if (guard.Holds()) step();
  });
}

bool CallOnUi(const UiGuard& guard, const std::function<void()>& step) {
  if (IsMessageQueueThread()) {
    if (!guard.Holds()) return false;
    step();
    return true;
  }
  // Written on the UI thread; the queue's hand-over back to this caller
  // orders it before the read below.
  bool ran = false;
  const bool served = CallOnUiThread([&] {
    if (!guard.Holds()) return;
    step();
    ran = true;
  });
  return served && ran;
}

bool StartWorkerThread(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
