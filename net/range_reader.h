#pragma once
// The program's one reader of a lesson video over HTTP, used by the stream
// reader that feeds libVLC and by the download component: one GET at a time
// from an offset, on libcurl's multi interface, handing the answer's header
// lines and body bytes to callbacks as they arrive. The reading thread waits
// in curl_multi_poll, which Stop wakes from any thread, so a stop takes effect
// at once even while the server sends nothing; Stop also ends a pause between
// attempts.
//
// What every transfer of the client has (SetHttpTransferOptions): http and
// https only, no alarm signals, the connect limit in force. A read that
// receives no byte for the stall limit in force (CurrentHttpWaitLimits) ends
// as Broken; the time a callback takes does not count.
//
// Redirects: followed within http and https only, at most
// kMaxRangeRedirects in a row; a redirect to any other scheme, or one more
// than that, ends the read as Refused without asking the address it names.
// The range and the If-Range validator go along to each address. libVLC's
// own http access would follow a redirect to "file:///...", which is why the
// stream reader reads through here rather than handing libVLC the URL.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

inline constexpr long kMaxRangeRedirects = 3;

typedef void CURLM;  // as libcurl declares it

struct RangeRequest {
  std::string url{};
  std::uint64_t offset = 0;  // > 0: only the bytes from here ("Range: bytes=OFFSET-")
  std::string validator{};   // with an offset, sent as If-Range unless empty
};

// What the read does with the answer. Each callback may be empty; each
// returns false to end the read (Broken).
struct RangeSink {
  // Every header line with its line end, the empty line that ends a head
  // included. A status line begins a new head: interim answers and the
  // redirects followed bring heads before the answer's own.
  std::function<bool(std::string_view line)> onHeaderLine{};
  // The end of the head of the answer whose body follows, with its status.
  std::function<bool(long status)> onHead{};
  // That answer's body, as it arrives (never bytes of a redirect).
  std::function<bool(std::string_view bytes)> onBody{};
};

enum class RangeEnd {
  Whole,    // the answer arrived up to its announced end
  Broken,   // no connection, a stall, a cut body, or a callback that ended it
  Refused,  // the URL or a redirect left http and https, or redirects went past the bound
  Stopped,  // Stop was called
};

class RangeReader {
 public:
  RangeReader();
  ~RangeReader();
  RangeReader(const RangeReader&) = delete;
  RangeReader& operator=(const RangeReader&) = delete;

  // The reading thread, never the UI thread. Performs one GET.
  RangeEnd Read(const RangeRequest& request, RangeSink& sink);
  // The reading thread. Waits for `pause` unless stopped; false when stopped.
  bool Pause(std::chrono::milliseconds pause);

  // Any thread. Ends the running Read or Pause at once and every later one
  // before it starts.
  void Stop();
  bool stopped() const;

 private:
  CURLM* multi_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool stopped_ = false;  // under lock_
};
