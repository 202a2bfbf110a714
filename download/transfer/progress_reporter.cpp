/*
 * Forwards a transfer's sizes and events to its reporter, if one was given. Only Progress is held
 * to the interval; StartedOver and End go through at once.
 */
#include "download/transfer/progress_reporter.h"

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressReporter::ProgressReporter(TransferHandle handle, TransferReporter report)
    : handle_(handle), report_(std::move(report)) {}

void ProgressReporter::Progress(std::int64_t total, std::int64_t received) {
  const auto now = std::chrono::steady_clock::now();
  // A report 60 ms after the last is dropped, not queued, and leaves lastProgress_ as it was.
  if (now - lastProgress_ < kProgressInterval) return;
  lastProgress_ = now;
  Report(kTransferProgress, {total, received, handle_});
}

void ProgressReporter::StartedOver() { Report(kTransferStartedOver, {0, 0, handle_}); }

void ProgressReporter::End(TransferEvent outcome, std::int64_t total, std::int64_t received, TransferFailure failure) {
  // Bypasses the interval, because Progress may have dropped the latest sizes.
  Report(kTransferProgress, {total, received, handle_});
  Report(outcome, {total, received, handle_, failure});
}

void ProgressReporter::Report(TransferEvent event, const TransferReport& report) {
  if (report_) report_(event, report);
}
