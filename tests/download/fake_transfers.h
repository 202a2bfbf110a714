#pragma once
// Stand-in transfers for the download engine's tests: they only remember
// what was asked of them and report nothing by themselves; a test hands the
// engine the reports it wants. A URL that ends in "/fail" cannot be created;
// while held, creating waits.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "download/download_engine.h"

class FakeTransfers {
 public:
  TransferEntries Entries() {
    return {[this](const std::string& url, const std::string& path, TransferReporter) { return Create(url, path); },
            [this](TransferHandle handle) {
              std::lock_guard lock(mutex_);
              started_.push_back(handle);
            },
            [this](TransferHandle* handle) {
              std::lock_guard lock(mutex_);
              live_.erase(*handle);
              *handle = 0;
            }};
  }
  void Hold(bool held) {
    std::lock_guard lock(mutex_);
    held_ = held;
    released_.notify_all();
  }
  size_t Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  size_t Created() {
    std::lock_guard lock(mutex_);
    return urls_.size();
  }
  std::vector<std::string> Urls() {
    std::lock_guard lock(mutex_);
    return urls_;
  }
  // The lesson files of the transfers that exist now, by handle.
  std::map<TransferHandle, std::string> Live() {
    std::lock_guard lock(mutex_);
    return live_;
  }
  size_t Started() {
    std::lock_guard lock(mutex_);
    return started_.size();
  }
  TransferHandle HandleOf(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, file] : live_) {
      if (file == path) return handle;
    }
    return 0;
  }

 private:
  TransferHandle Create(const std::string& url, const std::string& path) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    released_.wait(lock, [this] { return !held_; });
    --waiting_;
    urls_.push_back(url);
    if (url.ends_with("/fail")) return 0;
    live_[++lastHandle_] = path;
    return lastHandle_;
  }

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  size_t waiting_ = 0;
  TransferHandle lastHandle_ = 0;
  std::vector<std::string> urls_;
  std::vector<TransferHandle> started_;
  std::map<TransferHandle, std::string> live_;
};
