#include "download/transfer/transfer_job.h"

#include <algorithm>
#include <cerrno>

#include "core/log.h"
#include "download/transfer/retry_pauses.h"
#include "download/transfer/video_head.h"

namespace {

// How often the written bytes are handed to the flush thread to be flushed
// and recorded. Each step costs a journal commit and a small flush on that
// thread; 4 MB keeps what a kill loses of the bytes on disk to a few percent
// while the disk stays busy (orvik-bench-transfer).
constexpr std::int64_t kSaveEveryBytes = 4 << 20;
constexpr auto kSaveEvery = std::chrono::seconds(1);
// Past this many bytes not yet flushed the transfer waits for the disk: a
// kill loses at most about this much of what is on disk, and a stop, which
// flushes them, never waits long.
constexpr std::int64_t kMaxUnflushedBytes = 2 * kSaveEveryBytes;

// What a failed file operation's `error` (an errno value) tells the student.
TransferFailure FileFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? TransferFailure::kDiskFull : TransferFailure::kUnwritable;
}

}  // namespace

// Why an attempt that ended so stops the transfer; a broken fetch that ran
// out of retries is the network's fault.
TransferFailure TransferJob::FailureOf(Outcome outcome) const {
  switch (outcome) {
    case Outcome::FileFailed: return fileFailure_;
    case Outcome::Refused: return TransferFailure::kNoVideo;
    case Outcome::NotVideo: return TransferFailure::kNotVideo;
    case Outcome::UnconfirmedLength: return TransferFailure::kUnconfirmedLength;
    case Outcome::Complete:
    case Outcome::Stopped:
    case Outcome::Broken: break;
  }
  return TransferFailure::kNetwork;
}

TransferJob::TransferJob(TransferHandle handle, std::string url, std::string path, TransferReporter report)
    : url_(std::move(url)), file_(std::move(path)), reporter_(handle, std::move(report)) {}

TransferJob::~TransferJob() {
  fetcher_.Stop();
  if (thread_.joinable()) thread_.join();
}

void TransferJob::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void TransferJob::Run() {
  if (!file_.Open()) {
    reporter_.End(kTransferFailed, 0, 0, FileFailure(errno));
    return;
  }
  if (const auto held = file_.FindResumableBytes(url_)) {
    origin_ = held->origin;
    total_ = held->origin.total;
    written_ = saveAsked_ = held->fromStart;
  }
  flush_.emplace(file_);
  std::chrono::milliseconds pause = FirstRetryPause();
  for (int retry = 0;; ++retry) {
    const Outcome outcome = Attempt();
    if (outcome == Outcome::Stopped) break;
    if (outcome == Outcome::Complete) {
      reporter_.End(kTransferFinished, total_ < 0 ? written_ : total_, written_);
      break;
    }
    if (outcome != Outcome::Broken || retry == kTransferRetries) {
      reporter_.End(kTransferFailed, KnownTotal(), written_, FailureOf(outcome));
      break;
    }
    if (!fetcher_.Pause(pause)) break;
    pause *= 2;
  }
  flush_.reset();
  file_.Close();
}

TransferJob::Outcome TransferJob::Attempt() {
  FetchRequest request;
  request.url = url_;
  if (origin_) {
    request.validator = ResumeValidator(*origin_);
    // A file held whole is asked for its last byte, so the server still confirms it is the same.
    if (!request.validator.empty()) request.offset = std::min(written_, std::max<std::int64_t>(origin_->total - 1, 0));
  }
  refused_ = notVideo_ = false;
  lastSave_ = std::chrono::steady_clock::now();
  FetchSink sink{[&](const AnswerHead& head) { return TakeHead(head, request.offset); },
                 [this](std::string_view bytes) { return TakeBody(bytes); }};
  const FetchEnd end = fetcher_.Fetch(request, sink);
  if (end == FetchEnd::Stopped) {
    SaveProgress();
    return Outcome::Stopped;
  }
  if (fileFailure_ != TransferFailure::kNone) return Outcome::FileFailed;
  if (refused_) return Outcome::Refused;
  if (notVideo_) return Outcome::NotVideo;
  flush_->AwaitFlushes();
  if (end == FetchEnd::Whole && (total_ < 0 || written_ == total_)) {
    const Outcome finished = Finish();
    if (finished != Outcome::Broken) return finished;
  }
  SaveProgress();
  return Outcome::Broken;
}

TransferJob::Outcome TransferJob::Finish() {
  const HeadKind kind = HeadKindOf(file_.ReadHead(kVideoHeadBytes));
  if (kind != HeadKind::kVideo) {
    Log(LogLevel::kWarning, "transfer",
        std::string("the answer is no video but ") + HeadKindName(kind) + " (" + std::to_string(written_) +
            " bytes): the lesson stays unfinished");
    // Nothing of it is the lesson: the next start asks for the whole file.
    origin_.reset();
    written_ = saveAsked_ = 0;
    if (!file_.StartOver(TransferOrigin{url_, {}, {}, -1})) {
      fileFailure_ = FileFailure(errno);
      return Outcome::FileFailed;  // the bytes could not be dropped: the folder is the trouble now
    }
    return Outcome::NotVideo;
  }
  if (total_ < 0) {
    const Outcome confirmed = ConfirmLength();
    if (confirmed != Outcome::Complete) return confirmed;
  }
  return file_.Complete(written_) ? Outcome::Complete : Outcome::Broken;
}

TransferJob::Outcome TransferJob::ConfirmLength() {
  FetchRequest request;
  request.url = url_;
  request.offset = written_;
  bool confirmed = false;
  FetchSink sink{[&](const AnswerHead& head) {
                   confirmed = ConfirmsLength(head, written_);
                   return false;  // only the head is wanted
                 },
                 [](std::string_view) { return false; }};
  if (fetcher_.Fetch(request, sink) == FetchEnd::Stopped) return Outcome::Stopped;
  if (confirmed) return Outcome::Complete;
  Log(LogLevel::kWarning, "transfer",
      "the server never said the file's size and does not confirm that it ends after " + std::to_string(written_) +
          " bytes: the lesson stays unfinished");
  return Outcome::UnconfirmedLength;
}

bool TransferJob::TakeHead(const AnswerHead& head, std::int64_t offset) {
  switch (JudgeAnswer(head, offset, origin_.value_or(TransferOrigin{}))) {
    case AnswerKind::Continues: written_ = offset; return true;
    case AnswerKind::WholeFile: {
      const TransferOrigin origin = OriginOf(head, url_);
      flush_->AwaitFlushes();
      if (!file_.StartOver(origin)) {
        fileFailure_ = FileFailure(errno);
        return false;
      }
      // Bytes kept from another file of the server are gone; a server that
      // only ignored the range sends the same file again and says nothing new.
      if (written_ > 0 && origin_ && origin != *origin_) reporter_.StartedOver();
      origin_.reset();
      if (origin.total >= 0) origin_ = origin;
      total_ = origin.total;
      written_ = saveAsked_ = 0;
      return true;
    }
    case AnswerKind::Refused: refused_ = true; return false;
    case AnswerKind::NotVideo:
      Log(LogLevel::kWarning, "transfer", "the answer is no video but Content-Type " + head.contentType);
      notVideo_ = true;
      return false;
    case AnswerKind::Mismatch:
      // The next attempt asks for the whole file, which starts the bytes on disk over.
      if (written_ > 0) reporter_.StartedOver();
      origin_.reset();
      total_ = -1;
      written_ = saveAsked_ = 0;
      return false;
    case AnswerKind::TryLater: return false;
  }
  return false;
}

bool TransferJob::TakeBody(std::string_view bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (total_ >= 0 && written_ + size > total_) return false;  // more than the server announced
  if (!file_.Write(bytes.data(), bytes.size(), written_)) {
    fileFailure_ = FileFailure(errno);
    return false;
  }
  written_ += size;
  reporter_.Progress(KnownTotal(), written_);
  SaveProgressSoon();
  return true;
}

void TransferJob::SaveProgressSoon() {
  const auto now = std::chrono::steady_clock::now();
  if (!origin_ || (written_ - saveAsked_ < kSaveEveryBytes && now - lastSave_ < kSaveEvery)) return;
  if (written_ - saveAsked_ >= kMaxUnflushedBytes) flush_->AwaitFlushes();
  if (!flush_->Request(written_)) return;  // the disk is still busy with the last one
  saveAsked_ = written_;
  lastSave_ = now;
}

void TransferJob::SaveProgress() {
  flush_->AwaitFlushes();
  lastSave_ = std::chrono::steady_clock::now();
  if (origin_ && file_.SaveResumePoint(written_)) saveAsked_ = written_;
}
