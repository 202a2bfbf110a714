/*
 * Hands one flush at a time to a worker thread through pending_: Request fills it, Run saves the
 * resume point and clears it. The destructor lets a pending flush finish before it joins.
 */
#include "download/transfer/background_flush.h"

// The thread is the last member, so it starts once all that Run uses exists.
BackgroundFlush::BackgroundFlush(TargetFile& file) : file_(file), thread_([this] { Run(); }) {}

BackgroundFlush::~BackgroundFlush() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool BackgroundFlush::Request(std::int64_t end) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (pending_) return false;
    pending_ = end;
  }
  changed_.notify_all();
  return true;
}

void BackgroundFlush::AwaitFlushes() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return !pending_; });
}

void BackgroundFlush::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return ending_ || pending_; });
    if (!pending_) return;  // ending, with nothing left to flush
    const std::int64_t end = *pending_;
    hold.unlock();
    file_.SaveResumePoint(end);
    hold.lock();
    // Cleared only after the save, so until then Request refuses and AwaitFlushes waits.
    pending_.reset();
    changed_.notify_all();
  }
}
