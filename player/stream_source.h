#pragma once
// A lesson stream that the program reads for libVLC. libVLC's own http
// access follows a redirect to any scheme, so a school that answers a stream
// with a redirect to "file:///..." would have a local file played; the
// stream is therefore fetched with the program's range reader instead
// (`net/range_reader.h`): http and https only, also for the few redirects it
// follows, with the HTTP client's bounded waits. Each opening of the stream
// reads it with one transfer at a time, on a thread of its own, ahead of
// libVLC into a bounded buffer; a seek outside what is buffered starts a new
// transfer at the new offset (a range; a server without ranges is read from
// its start once and skipped to the offset). Any thread.

#include <sys/types.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_t;
class StreamReader;
class RangeReader;

class StreamSource {
 public:
  explicit StreamSource(std::string url) : url_(std::move(url)) {}

  // A media that reads this stream; null when libVLC refuses to make one.
  // The source must outlive the media and every player of it.
  libvlc_media_t* NewMedia(libvlc_instance_t* instance);
  // Ends every read of the stream at once, now and later, so that stopping
  // a player never waits for a school that does not answer.
  void Stop();
  bool Stopped() const { return stopped_; }
  const std::string& url() const { return url_; }

 private:
  friend class StreamReader;

  const std::string url_;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;  // guards readers_
  std::vector<StreamReader*> readers_;
};

// One opening of a stream: the bytes in order from the read position.
class StreamReader {
 public:
  static constexpr std::uint64_t kUnknownSize = UINT64_MAX;

  // Starts reading at the start and waits for the head of the stream; null
  // when the school gives no part of it or the source was stopped.
  static std::unique_ptr<StreamReader> Open(StreamSource& source);
  explicit StreamReader(StreamSource& source);
  // Ends the transfer at once.
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // kUnknownSize when the school did not say.
  std::uint64_t size() const;
  // Up to `length` bytes at the read position: how many, 0 at the end of
  // the stream, -1 when the stream failed or its source was stopped.
  ssize_t Read(unsigned char* buffer, size_t length);
  void Seek(std::uint64_t offset);

 private:
  friend class StreamSource;
  enum class State { kIdle, kRunning, kEnded, kFailed };

  void Start();
  void Cancel();
  void Wake();
  void Run(RangeReader& range, std::uint64_t from);
  bool TakeAnswer(long status, std::string_view contentRange, std::int64_t contentLength);
  bool Write(std::string_view bytes);

  StreamSource& source_;
  std::thread worker_;
  mutable std::mutex mutex_;  // guards what follows, which the worker shares
  std::condition_variable changed_;
  std::unique_ptr<RangeReader> range_;  // the running transfer's, kept until the next starts
  State state_ = State::kIdle;
  bool cancelled_ = false;
  bool judged_ = false;  // the running transfer's answer was taken
  std::uint64_t size_ = kUnknownSize;
  std::uint64_t readAt_ = 0;      // the stream offset of pending_[head_]
  std::uint64_t transferAt_ = 0;  // where the running transfer began
  std::uint64_t skip_ = 0;        // bytes of a whole-stream answer before transferAt_ still to drop
  std::uint64_t delivered_ = 0;   // bytes the running transfer added
  std::string pending_;
  size_t head_ = 0;
};
