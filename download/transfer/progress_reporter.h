#pragma once
// Hands one transfer's reports to its reporter: progress at most ten times a
// second, then the final sizes and the outcome. The transfer's thread only.

#include <chrono>

#include "download/transfer/transfer.h"

class ProgressReporter {
 public:
  ProgressReporter(TransferHandle handle, TransferReporter report);

  // Sizes so far; dropped when the last report is less than a tenth of a second old.
  void Progress(std::int64_t total, std::int64_t received);
  // The bytes on disk were dropped: the transfer starts from the first byte.
  void StartedOver();
  // The final sizes, then `outcome` (kTransferFinished, or kTransferFailed
  // with its `failure`).
  void End(TransferEvent outcome, std::int64_t total, std::int64_t received,
           TransferFailure failure = TransferFailure::kNone);

 private:
  void Report(TransferEvent event, const TransferReport& report);

  TransferHandle handle_;
  TransferReporter report_;
  std::chrono::steady_clock::time_point lastProgress_{};
};
