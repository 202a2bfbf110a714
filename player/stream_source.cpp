#include "player/stream_source.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "net/http_head.h"
#include "net/range_reader.h"

namespace {

// How far a transfer reads ahead of libVLC: its write waits while this much
// is buffered.
constexpr size_t kBufferBytes = 4u << 20;
// The head of the stream (a lesson's index lies there) arrives whole before
// libVLC is handed the stream, so that an answer cut off within it opens
// nothing.
constexpr std::uint64_t kHeadBytes = 256u << 10;

// The total of a "Content-Range: bytes A-B/TOTAL" answer starting at `at`.
std::uint64_t RangeTotal(std::string_view contentRange, std::uint64_t at) {
  const std::optional<ContentRange> range = ParseContentRange(contentRange);
  return range && static_cast<std::uint64_t>(range->first) == at ? static_cast<std::uint64_t>(range->total)
                                                                 : StreamReader::kUnknownSize;
}

// What the stream needs of the head of an answer, read line by line.
struct StreamHead {
  std::string contentRange;
  std::int64_t contentLength = -1;  // -1: not announced

  void Read(std::string_view line) {
    if (StatusLineCode(line)) {
      *this = {};  // a redirect's head came before
    } else if (const auto range = HeaderValue(line, "Content-Range")) {
      contentRange = *range;
    } else if (const auto length = HeaderValue(line, "Content-Length")) {
      contentLength = ParseHeadNumber(*length).value_or(-1);
    }
  }
};

}  // namespace

void StreamSource::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (StreamReader* reader : readers_) reader->Wake();
}

StreamReader::StreamReader(StreamSource& source) : source_(source) {
  const std::lock_guard lock(source_.mutex_);
  source_.readers_.push_back(this);
}

StreamReader::~StreamReader() {
  {
    const std::lock_guard lock(source_.mutex_);
    std::erase(source_.readers_, this);
  }
  Cancel();
}

std::unique_ptr<StreamReader> StreamReader::Open(StreamSource& source) {
  if (source.Stopped()) return nullptr;
  auto reader = std::make_unique<StreamReader>(source);
  reader->Start();
  std::unique_lock lock(reader->mutex_);
  reader->changed_.wait(lock, [&r = *reader] {
    const std::uint64_t head = std::min(r.size_, kHeadBytes);
    return r.source_.Stopped() || r.state_ != State::kRunning || (r.judged_ && r.pending_.size() >= head);
  });
  if (reader->source_.Stopped() || reader->state_ == State::kFailed) return nullptr;
  return reader;
}

std::uint64_t StreamReader::size() const {
  const std::lock_guard lock(mutex_);
  return size_;
}

ssize_t StreamReader::Read(unsigned char* buffer, size_t length) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (source_.Stopped()) return -1;
    if (head_ < pending_.size()) {
      const size_t bytes = std::min(length, pending_.size() - head_);
      std::memcpy(buffer, pending_.data() + head_, bytes);
      head_ += bytes;
      readAt_ += bytes;
      changed_.notify_all();  // room for the transfer
      return static_cast<ssize_t>(bytes);
    }
    if (readAt_ >= size_) return 0;
    switch (state_) {
      case State::kRunning: changed_.wait(lock); break;
      case State::kEnded: return 0;
      case State::kFailed:
        // A transfer that had delivered a buffer's worth and then ended (the
        // school closed it, say while libVLC paused) goes on from here; one
        // that failed sooner failed at the school.
        if (delivered_ < kBufferBytes) return -1;
        [[fallthrough]];
      case State::kIdle:
        lock.unlock();
        Start();
        lock.lock();
        break;
    }
  }
}

void StreamReader::Seek(std::uint64_t offset) {
  {
    const std::lock_guard lock(mutex_);
    if (offset >= readAt_ && offset - readAt_ <= pending_.size() - head_) {
      head_ += offset - readAt_;
      readAt_ = offset;
      changed_.notify_all();
      return;
    }
  }
  Cancel();
  const std::lock_guard lock(mutex_);
  readAt_ = offset;
}

// Starts a transfer at the read position in place of the one before and
// what it buffered; the caller holds no lock.
void StreamReader::Start() {
  Cancel();
  std::uint64_t from = 0;
  RangeReader* range = nullptr;
  {
    const std::lock_guard lock(mutex_);
    state_ = State::kRunning;
    cancelled_ = judged_ = false;
    delivered_ = skip_ = 0;
    pending_.clear();
    head_ = 0;
    from = transferAt_ = readAt_;
    range_ = std::make_unique<RangeReader>();
    if (source_.Stopped()) range_->Stop();  // a Stop of the source meanwhile woke only the transfer before
    range = range_.get();
  }
  worker_ = std::thread([this, range, from] { Run(*range, from); });
}

// Ends the transfer, if one runs, at once and forgets what it buffered.
void StreamReader::Cancel() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  Wake();
  worker_.join();
  const std::lock_guard lock(mutex_);
  state_ = State::kIdle;
  pending_.clear();
  head_ = 0;
}

// Wakes whatever waits: a read, the transfer's write, its wait for the school.
void StreamReader::Wake() {
  {
    const std::lock_guard lock(mutex_);
    if (range_) range_->Stop();
  }
  changed_.notify_all();
}

void StreamReader::Run(RangeReader& range, std::uint64_t from) {
  StreamHead head;
  RangeSink sink{.onHeaderLine =
                     [&head](std::string_view line) {
                       head.Read(line);
                       return true;
                     },
                 .onHead =
                     [this, &head](long status) {
                       const std::lock_guard lock(mutex_);
                       return TakeAnswer(status, head.contentRange, head.contentLength);
                     },
                 .onBody = [this](std::string_view bytes) { return Write(bytes); }};
  const RangeEnd end = range.Read({.url = source_.url(), .offset = from}, sink);
  const std::lock_guard lock(mutex_);
  state_ = end == RangeEnd::Whole && judged_ ? State::kEnded : State::kFailed;
  changed_.notify_all();
}

// Judges the school's answer to the running transfer once its head arrived;
// the caller holds the lock. True when it is the stream from where the
// transfer began, either as that range or whole from the start (the bytes
// before are then skipped).
bool StreamReader::TakeAnswer(long status, std::string_view contentRange, std::int64_t contentLength) {
  std::uint64_t total = kUnknownSize;
  if (status == 206) {
    total = RangeTotal(contentRange, transferAt_);
    if (total == kUnknownSize) return false;
  } else if (status == 200) {
    if (contentLength >= 0) total = static_cast<std::uint64_t>(contentLength);
    skip_ = transferAt_;
  } else {
    return false;
  }
  if (size_ == kUnknownSize) size_ = total;
  judged_ = true;
  return true;
}

// The worker: the body as it arrives. Waits while a buffer's worth is
// unread; false ends the transfer.
bool StreamReader::Write(std::string_view bytes) {
  std::unique_lock lock(mutex_);
  const std::uint64_t skipped = std::min<std::uint64_t>(skip_, bytes.size());
  skip_ -= skipped;
  bytes.remove_prefix(skipped);
  changed_.wait(lock, [this] { return pending_.size() - head_ < kBufferBytes || cancelled_ || source_.Stopped(); });
  if (cancelled_ || source_.Stopped()) return false;
  if (head_ == pending_.size() || head_ > kBufferBytes) {  // what was read goes, so the buffer stays bounded
    pending_.erase(0, head_);
    head_ = 0;
  }
  pending_.append(bytes);
  delivered_ += bytes.size();
  changed_.notify_all();
  return true;
}

namespace {

int Open(void* opaque, void** data, std::uint64_t* size) {
  std::unique_ptr<StreamReader> reader = StreamReader::Open(*static_cast<StreamSource*>(opaque));
  if (reader == nullptr) return -1;
  *size = reader->size();
  *data = reader.release();
  return 0;
}

ssize_t Read(void* data, unsigned char* buffer, size_t length) {
  return static_cast<StreamReader*>(data)->Read(buffer, length);
}

int Seek(void* data, std::uint64_t offset) {
  static_cast<StreamReader*>(data)->Seek(offset);
  return 0;
}

void Close(void* data) { delete static_cast<StreamReader*>(data); }

}  // namespace

libvlc_media_t* StreamSource::NewMedia(libvlc_instance_t* instance) {
  return libvlc_media_new_callbacks(instance, Open, Read, Seek, Close, this);
}
