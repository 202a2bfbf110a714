#pragma once
// The one way from any thread to the UI thread. A worker hands a step to the
// UI thread together with a guard; the guard is checked on the UI thread just
// before the step runs, and a step whose guard no longer holds (its window is
// gone, its object is gone, the login session it was started for has ended)
// is dropped, never run.
//
// Workers never touch windows or controls themselves: every result, report
// or change they make visible goes through PostToUi or CallOnUi. A value that
// changes fast (download progress, player position) goes through UiLatest.
// This is the only way: the runtime's queue is its own, and a worker that
// sends or posts a window message is stopped in debug and test builds
// (window.h).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ui/runtime/win_types.h"

// When a step handed to the UI thread may still run. Checked on the UI thread.
class UiGuard {
 public:
  // Holds as long as `holds` answers true; it is called on the UI thread, once
  // per check. An empty `holds` always holds.
  explicit UiGuard(std::function<bool()> holds) : holds_(std::move(holds)) {}

  // Always holds: for steps that do not belong to a window, an object or a
  // login session (the process's own work).
  static UiGuard Always();
  // Holds while the window lives. A null handle names no window: never holds.
  static UiGuard ForWindow(HWND window);
  // Holds while the object behind `object` lives.
  template <class T>
  static UiGuard ForObject(std::weak_ptr<T> object) {
    return UiGuard([object = std::move(object)] { return !object.expired(); });
  }

  // Holds while both hold; `other` is asked only when this one holds.
  UiGuard And(UiGuard other) const;

  // UI thread.
  bool Holds() const { return !holds_ || holds_(); }

 private:
  std::function<bool()> holds_;
};

// Any thread. Queues `step` to run on the UI thread later, in the order of
// queuing (together with CallOnUi and the UI thread's posted messages), if
// `guard` still holds then. Never waits. Returns false when the runtime takes
// no more work (it is ending); the step is then dropped.
//
// `onDropped`, when given, runs exactly once for a step that never runs, to
// release what the step would have taken over (a temporary file): on the UI
// thread when the guard fails there, on the calling thread before PostToUi
// returns false, and on the UI thread or the calling thread when the runtime
// ends with the step still queued. A step that runs never runs it. As it may
// run off the UI thread and after the step's window went, it touches no
// window, control or anything else of the UI thread.
bool PostToUi(UiGuard guard, std::function<void()> step, std::function<void()> onDropped = {});

// Any thread. Runs `step` on the UI thread if `guard` holds there, and waits
// for it; on the UI thread itself it runs at once. Returns whether the step
// ran: false when the guard did not hold or the runtime released the caller
// while it ended. A caller must not hold a lock that a UI-thread handler takes.
bool CallOnUi(const UiGuard& guard, const std::function<void()>& step);

// A value that a worker reports often and the UI thread shows: only the
// newest counts. Publish never waits for the UI thread and queues at most one
// delivery at a time; the delivery applies the newest value published before
// it ran. Destroy it on the UI thread, once no worker publishes to it any
// more; deliveries still queued then apply nothing.
template <class T>
class UiLatest {
 public:
  // `apply` runs on the UI thread with the newest value, while `guard` holds.
  UiLatest(UiGuard guard, std::function<void(const T&)> apply)
      : state_(std::make_shared<State>(std::move(guard), std::move(apply))) {}
  ~UiLatest() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  UiLatest(const UiLatest&) = delete;
  UiLatest& operator=(const UiLatest&) = delete;

  // Any thread.
  void Publish(T value) {
    {
      std::lock_guard lock(state_->mutex);
      state_->newest = std::move(value);
      if (state_->queued) return;  // the delivery on its way takes this value
      state_->queued = true;
    }
    // The guard is asked in Run, on the UI thread, just before applying.
    const auto delivery = std::make_shared<Delivery>(state_);
    PostToUi(UiGuard::Always(), [delivery] { delivery->Run(); });
  }

 private:
  struct State {
    State(UiGuard g, std::function<void(const T&)> a) : guard(std::move(g)), apply(std::move(a)) {}
    UiGuard guard;
    std::function<void(const T&)> apply;
    std::mutex mutex;
    std::optional<T> newest;
    bool queued = false;  // a delivery is on its way
    bool closed = false;
  };

  // The one queued delivery. When the runtime drops it without running it
  // (the post was refused, or the queue was stopped with it inside), it lets
  // the next Publish queue a new one instead of waiting for it forever.
  struct Delivery {
    explicit Delivery(std::shared_ptr<State> s) : state(std::move(s)) {}
    ~Delivery() {
      std::lock_guard lock(state->mutex);
      if (!ran) state->queued = false;
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    void Run() {
      std::optional<T> value;
      {
        std::lock_guard lock(state->mutex);
        ran = true;
        state->queued = false;
        value.swap(state->newest);
        if (state->closed) return;
      }
      if (value && state->guard.Holds()) state->apply(*value);
    }

    std::shared_ptr<State> state;
    bool ran = false;  // under state->mutex
  };

  std::shared_ptr<State> state_;
};

// Starts a short-lived detached worker with the default stack and priority.
// Returns false when the thread could not be started.
bool StartWorkerThread(std::function<void()> work);
