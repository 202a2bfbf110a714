#pragma once
// Flushes a transfer's file and records the flushed bytes in its ranges file
// on a thread of its own, so that the transfer's thread goes on receiving
// while the disk catches up: waiting for each flush would bound a download by
// the disk's speed, not the network's. At most one flush runs at a time.
// Every function is for the transfer's thread.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "download/transfer/target_file.h"

class BackgroundFlush {
 public:
  explicit BackgroundFlush(TargetFile& file);
  ~BackgroundFlush();
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // Flushes the file's first `end` bytes, written before this call, and
  // records them; false, doing nothing, while the previous flush runs.
  bool Request(std::int64_t end);
  // Waits until no flush runs, so that the resume records may be changed.
  void AwaitFlushes();

 private:
  void Run();

  TargetFile& file_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<std::int64_t> pending_;  // under lock_: the end of the flush to run or running
  bool ending_ = false;                  // under lock_
  std::thread thread_;
};
