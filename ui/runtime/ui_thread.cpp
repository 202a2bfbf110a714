// The way from any thread to the UI thread: guarded steps on the runtime's
// queue, and the workers that send them.
#include "ui/runtime/ui_thread.h"

#include <system_error>
#include <thread>
#include <utility>

#include "ui/runtime/message_queue.h"
#include "ui/runtime/window.h"

UiGuard UiGuard::Always() { return UiGuard(std::function<bool()>()); }

UiGuard UiGuard::ForWindow(HWND window) {
  return UiGuard([window] { return window != nullptr && IsWindow(window); });
}

UiGuard UiGuard::And(UiGuard other) const {
  return UiGuard([first = *this, second = std::move(other)] { return first.Holds() && second.Holds(); });
}

namespace {

// A step's onDropped part, held by the queued step and by PostToUi until it
// returns: it runs once, when the step is dropped or, at the latest, when the
// last holder lets go of a step that never ran.
class DropPart {
 public:
  explicit DropPart(std::function<void()> onDropped) : onDropped_(std::move(onDropped)) {}
  ~DropPart() { Drop(); }
  DropPart(const DropPart&) = delete;
  DropPart& operator=(const DropPart&) = delete;

  // The step runs: the part never will.
  void Cancel() { onDropped_ = nullptr; }
  void Drop() {
    if (const std::function<void()> onDropped = std::exchange(onDropped_, nullptr)) onDropped();
  }

 private:
  std::function<void()> onDropped_;
};

}  // namespace

bool PostToUi(UiGuard guard, std::function<void()> step, std::function<void()> onDropped) {
  if (!onDropped) {
    return PostUiTask([guard = std::move(guard), step = std::move(step)] {
      if (guard.Holds()) step();
    });
  }
  const auto dropPart = std::make_shared<DropPart>(std::move(onDropped));
  const bool queued = PostUiTask([guard = std::move(guard), step = std::move(step), dropPart] {
    if (!guard.Holds()) {
      dropPart->Drop();
      return;
    }
    dropPart->Cancel();
    step();
  });
  if (!queued) dropPart->Drop();
  return queued;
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
