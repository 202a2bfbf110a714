#pragma once
// One transfer: a thread of its own that fetches the file, continues from
// the bytes an earlier transfer left, retries a broken fetch after growing
// pauses and reports through a ProgressReporter, with a BackgroundFlush for
// the file while it runs. Created and destroyed by transfer.cpp's registry;
// its destructor stops the threads and closes the file before it returns.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "download/transfer/background_flush.h"
#include "download/transfer/http_fetcher.h"
#include "download/transfer/progress_reporter.h"
#include "download/transfer/target_file.h"

class TransferJob {
 public:
  TransferJob(TransferHandle handle, std::string url, std::string path, TransferReporter report);
  // Any thread but the job's own: stops the job and waits for its thread.
  ~TransferJob();
  TransferJob(const TransferJob&) = delete;
  TransferJob& operator=(const TransferJob&) = delete;

  // Starts the thread; later calls do nothing.
  void Start();

 private:
  enum class Outcome { Complete, Broken, Refused, NotVideo, UnconfirmedLength, FileFailed, Stopped };

  // The job's thread, from here on.
  void Run();
  Outcome Attempt();
  bool TakeHead(const AnswerHead& head, std::int64_t offset);
  bool TakeBody(std::string_view bytes);
  // The whole answer is on disk: it is the lesson when it looks like a video
  // and, if its length was never announced, the server confirms where it ends.
  Outcome Finish();
  // Asks for the byte after the `written_` bytes received: the file ends
  // there only when the server says nothing is there (ConfirmsLength).
  Outcome ConfirmLength();
  // Hands what was written to the flush thread, every so many bytes or so often.
  void SaveProgressSoon();
  // Flushes what was written and records it in the ranges file, and waits for it.
  void SaveProgress();
  std::int64_t KnownTotal() const { return total_ < 0 ? 0 : total_; }
  TransferFailure FailureOf(Outcome outcome) const;

  std::string url_;
  TargetFile file_;
  HttpFetcher fetcher_;
  ProgressReporter reporter_;
  std::thread thread_;

  std::optional<TransferOrigin> origin_;  // of the bytes on disk, when they can be continued
  std::int64_t total_ = -1;               // of the answer being received; -1 when not announced
  std::int64_t written_ = 0;              // bytes from the start of the file written
  std::int64_t saveAsked_ = 0;            // the bytes from the start last handed to the flush thread
  std::chrono::steady_clock::time_point lastSave_;
  std::optional<BackgroundFlush> flush_;  // while the thread runs
  bool refused_ = false;
  bool notVideo_ = false;                                 // the answer's Content-Type said so
  TransferFailure fileFailure_ = TransferFailure::kNone;  // of the file's last failed write
};
