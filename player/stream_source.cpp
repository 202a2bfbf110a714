#include "player/stream_source.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "net/curl_handles.h"
#include "net/http_client.h"
#include "net/http_head.h"

namespace {

// How far a transfer reads ahead of libVLC: its write waits while this much
// is buffered.
constexpr size_t kBufferBytes = 4u << 20;
// The head of the stream (a lesson's index lies there) arrives whole before
// libVLC is handed the stream, so that an answer cut off within it opens
// nothing.
constexpr std::uint64_t kHeadBytes = 256u << 10;

// The total of a "Content-Range: bytes A-B/TOTAL" answer starting at `at`.
std::uint64_t RangeTotal(CURL* handle, std::uint64_t at) {
  curl_header* header = nullptr;
  if (curl_easy_header(handle, "Content-Range", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) {
    return StreamReader::kUnknownSize;
  }
  const std::optional<ContentRange> range = ParseContentRange(header->value);
  return range && static_cast<std::uint64_t>(range->first) == at ? static_cast<std::uint64_t>(range->total)
                                                                 : StreamReader::kUnknownSize;
}

}  // namespace

void StreamSource::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (StreamReader* reader : readers_) reader->Wake();
}

StreamReader::StreamReader(StreamSource& source) : source_(source), multi_(curl_multi_init()) {
  const std::lock_guard lock(source_.mutex_);
  source_.readers_.push_back(this);
}

StreamReader::~StreamReader() {
  {
    const std::lock_guard lock(source_.mutex_);
    std::erase(source_.readers_, this);
  }
  Cancel();
  curl_multi_cleanup(multi_);
}

std::unique_ptr<StreamReader> StreamReader::Open(StreamSource& source) {
  if (source.Stopped()) return nullptr;
  InitHttpClient();
  auto reader = std::make_unique<StreamReader>(source);
  if (reader->multi_ == nullptr) return nullptr;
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
  {
    const std::lock_guard lock(mutex_);
    state_ = State::kRunning;
    cancelled_ = judged_ = false;
    delivered_ = skip_ = 0;
    pending_.clear();
    head_ = 0;
    from = transferAt_ = readAt_;
  }
  worker_ = std::thread(&StreamReader::Run, this, from);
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
  { const std::lock_guard lock(mutex_); }
  changed_.notify_all();
  curl_multi_wakeup(multi_);
}

void StreamReader::Run(std::uint64_t from) {
  const CurlEasy handle(curl_easy_init());
  transfer_ = handle.get();
  CURLcode result = CURLE_FAILED_INIT;
  if (transfer_ != nullptr) {
    CURL* h = transfer_;
    const std::string range = std::to_string(from) + "-";
    curl_easy_setopt(h, CURLOPT_URL, source_.url().c_str());
    SetHttpTransferOptions(h);  // a redirect is not followed: it ends the stream
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteChunk);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    if (from > 0) curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
    curl_multi_add_handle(multi_, h);
    result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running > 0 && !source_.Stopped()) {
      {
        const std::lock_guard lock(mutex_);
        if (cancelled_) break;
      }
      if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      if (running > 0) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi_, h);
  }
  const std::lock_guard lock(mutex_);
  const bool taken = result == CURLE_OK && (judged_ || TakeAnswer());
  state_ = taken ? State::kEnded : State::kFailed;
  transfer_ = nullptr;
  changed_.notify_all();
}

// Judges the school's answer to the running transfer, when its first bytes
// arrive or it ends; the caller holds the lock. True when it is the stream
// from where the transfer began, either as that range or whole from the
// start (the bytes before are then skipped).
bool StreamReader::TakeAnswer() {
  long status = 0;
  curl_easy_getinfo(transfer_, CURLINFO_RESPONSE_CODE, &status);
  std::uint64_t total = kUnknownSize;
  if (status == 206) {
    total = RangeTotal(transfer_, transferAt_);
    if (total == kUnknownSize) return false;
  } else if (status == 200) {
    curl_off_t length = -1;
    curl_easy_getinfo(transfer_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0) total = static_cast<std::uint64_t>(length);
    skip_ = transferAt_;
  } else {
    return false;
  }
  if (size_ == kUnknownSize) size_ = total;
  judged_ = true;
  return true;
}

size_t StreamReader::Write(const char* data, size_t bytes) {
  const size_t all = bytes;
  std::unique_lock lock(mutex_);
  if (!judged_ && !TakeAnswer()) return CURL_WRITEFUNC_ERROR;
  const std::uint64_t skipped = std::min<std::uint64_t>(skip_, bytes);
  skip_ -= skipped;
  data += skipped;
  bytes -= skipped;
  changed_.wait(lock, [this] { return pending_.size() - head_ < kBufferBytes || cancelled_ || source_.Stopped(); });
  if (cancelled_ || source_.Stopped()) return CURL_WRITEFUNC_ERROR;
  if (head_ == pending_.size() || head_ > kBufferBytes) {  // what was read goes, so the buffer stays bounded
    pending_.erase(0, head_);
    head_ = 0;
  }
  pending_.append(data, bytes);
  delivered_ += bytes;
  changed_.notify_all();
  return all;
}

size_t StreamReader::WriteChunk(char* data, size_t size, size_t count, void* user) {
  return static_cast<StreamReader*>(user)->Write(data, size * count);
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
