#pragma once
// What the transfer tests share: the demo school service serving media files
// the test writes, on a port that stays the same when the service restarts
// with other files; a window that records the reports it receives; waits
// that serve the UI thread's queue.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "download/transfer/transfer.h"
#include "service/school_service.h"
#include "tests/net/test_service.h"
#include "ui/runtime/window.h"

// `size` bytes that depend on `seed` and on their position.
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

// A hidden window that keeps every WM_DOWNLOAD_PROGRESS it receives.
class ReportWindow : public CWindowWnd {
 public:
  struct Entry {
    WPARAM type;
    TransferReport report;
  };

  ReportWindow();
  ~ReportWindow() override;

  const std::vector<Entry>& entries() const { return entries_; }
  // The outcomes (kTransferFinished, kTransferFailed) among the entries.
  std::vector<WPARAM> Outcomes() const;
  // The bytes received by the newest report, 0 before any.
  std::int64_t Received() const;
  // Whether a report of `type` came.
  bool Got(WPARAM type) const {
    return std::any_of(entries_.begin(), entries_.end(), [type](const Entry& entry) { return entry.type == type; });
  }
  // Why the transfer gave up: the failure of its kTransferFailed report.
  TransferFailure Failure() const {
    for (const Entry& entry : entries_) {
      if (entry.type == kTransferFailed) return entry.report.failure;
    }
    return TransferFailure::kNone;
  }

 protected:
  const char* GetWindowClassName() const override { return "ReportWindow"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<Entry> entries_;
};

// Serves the UI thread's queue until `done` holds; false after a generous
// bound that only keeps a broken test from hanging.
bool ServeUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60));
// Serves the queue until everything queued so far has been handled.
bool ServeQueued();

// Creates and starts a transfer and serves the queue until its outcome
// arrives; then destroys it. Returns the outcome, 0 when none came.
WPARAM RunTransfer(const std::string& url, const std::string& path, ReportWindow& window);
