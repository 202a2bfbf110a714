#pragma once
// What the transfer tests share: the demo school service serving media files
// the test writes, on a port that stays the same when the service restarts
// with other files; a log of the reports a transfer hands over; waits that
// serve the UI thread's queue.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "download/transfer/transfer.h"
#include "service/school_service.h"
#include "tests/net/test_service.h"

// `size` bytes that depend on `seed` and on their position, after an MP4
// file-type box's head, so that they pass for a lesson video.
std::string SampleBytes(std::size_t size, unsigned seed);

class MediaServer {
 public:
  explicit MediaServer(const std::map<std::string, std::string>& files);
  // Serves `bytes` as `name` from now on: the service restarts on the same port.
  void Replace(const std::string& name, const std::string& bytes);
  std::string Url(const std::string& name) const;
  Faults& faults() { return service_->faults(); }
  // How many times the file was asked for.
  int RequestsFor(const std::string& name) const;

 private:
  void Start();

  TempFolder media_;
  std::unique_ptr<SchoolService> service_;
  int port_ = 0;
};

// Keeps every report of the transfers it is the reporter of, as they come,
// on their threads. Outlives its transfers.
class ReportLog {
 public:
  struct Entry {
    TransferEvent event;
    TransferReport report;
  };

  TransferReporter Sink() {
    return [this](TransferEvent event, const TransferReport& report) {
      std::lock_guard hold(lock_);
      entries_.push_back({event, report});
    };
  }
  std::vector<Entry> entries() const {
    std::lock_guard hold(lock_);
    return entries_;
  }
  // The outcomes (kTransferFinished, kTransferFailed) among the entries.
  std::vector<int> Outcomes() const;
  // The bytes received by the newest report, 0 before any.
  std::int64_t Received() const;
  // Whether a report of `event` came.
  bool Got(TransferEvent event) const {
    const std::vector<Entry> all = entries();
    return std::any_of(all.begin(), all.end(), [event](const Entry& entry) { return entry.event == event; });
  }
  // Why the transfer gave up: the failure of its kTransferFailed report.
  TransferFailure Failure() const {
    for (const Entry& entry : entries()) {
      if (entry.event == kTransferFailed) return entry.report.failure;
    }
    return TransferFailure::kNone;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Entry> entries_;
};

// Serves the UI thread's queue until `done` holds; false after a generous
// bound that only keeps a broken test from hanging.
bool ServeUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60));
// Serves the queue until everything queued so far has been handled.
bool ServeQueued();

// Creates and starts a transfer and serves the queue until its outcome
// arrives; then destroys it. Returns the outcome, 0 when none came.
int RunTransfer(const std::string& url, const std::string& path, ReportLog& reports);
