#pragma once
// Hands one transfer's reports to its window on the UI thread: progress at
// most ten times a second, then the final sizes and the outcome. Each report
// is copied by value into a step that PostToUi queues with a guard that holds
// while the window lives and the transfer has not been destroyed; the step
// sends WM_DOWNLOAD_PROGRESS with a pointer to its copy. Never waits for the
// UI thread. The transfer's thread only.

#include <atomic>
#include <chrono>
#include <memory>

#include "download/transfer/transfer.h"

class ProgressReporter {
 public:
  // `live` is cleared when the transfer is destroyed.
  ProgressReporter(TransferHandle handle, HWND window, std::shared_ptr<const std::atomic<bool>> live);

  // Sizes so far; dropped when the last report is less than a tenth of a second old.
  void Progress(std::int64_t total, std::int64_t received);
  // The bytes on disk were dropped: the transfer starts from the first byte.
  void StartedOver();
  // The final sizes, then `outcome` (kTransferFinished, or kTransferFailed
  // with its `failure`).
  void End(WPARAM outcome, std::int64_t total, std::int64_t received, TransferFailure failure = TransferFailure::kNone);

 private:
  void Post(WPARAM type, const TransferReport& report);

  TransferHandle handle_;
  HWND window_;
  std::shared_ptr<const std::atomic<bool>> live_;
  std::chrono::steady_clock::time_point lastProgress_{};
};
