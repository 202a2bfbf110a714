#pragma once
// One transfer's GET requests, on the net layer's range reader
// (`net/range_reader.h`): its bounds on waiting, its redirect policy (http
// and https only, at most a few), and a Stop that any thread calls and that
// takes effect at once, even while the server sends nothing. Here the head
// of the answer is read into the transfer's own terms.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "download/transfer/server_answer.h"
#include "net/range_reader.h"

struct FetchRequest {
  std::string url;
  std::int64_t offset = 0;  // > 0: only the bytes from here, if the file still matches `validator`
  std::string validator;    // the If-Range value
};

// What the fetch does with the answer; each returns false to end it.
struct FetchSink {
  std::function<bool(const AnswerHead& head)> onHead;  // the final answer's head, after redirects
  std::function<bool(std::string_view bytes)> onBody;  // the body, as it arrives
};

enum class FetchEnd {
  Whole,    // the body arrived up to its announced end
  Broken,   // no connection, a stall, a cut body, a redirect refused, or a sink that ended it
  Stopped,  // Stop was called
};

class HttpFetcher {
 public:
  // The fetching thread. Performs one GET.
  FetchEnd Fetch(const FetchRequest& request, FetchSink& sink);
  // The fetching thread. Waits for `pause` unless stopped; false when stopped.
  bool Pause(std::chrono::milliseconds pause) { return reader_.Pause(pause); }

  // Any thread. Ends the running Fetch or Pause at once and every later one.
  void Stop() { reader_.Stop(); }
  bool stopped() const { return reader_.stopped(); }

 private:
  RangeReader reader_;
};
