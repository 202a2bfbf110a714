#pragma once
// One transfer's GET requests on libcurl's multi interface. The thread that
// fetches waits in curl_multi_poll, which Stop wakes from any thread, so a
// stop takes effect at once even while the server sends nothing.
//
// Only http and https, also after a redirect (at most a few are followed),
// with the net layer's bounds on waiting (CurrentHttpWaitLimits): the time to
// connect, and the time without one received byte after which a fetch is
// given up.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "download/transfer/server_answer.h"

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
  Broken,   // no connection, a stall, a cut body, or a sink that ended it
  Stopped,  // Stop was called
};

class HttpFetcher {
 public:
  HttpFetcher();
  ~HttpFetcher();
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // The fetching thread. Performs one GET.
  FetchEnd Fetch(const FetchRequest& request, FetchSink& sink);
  // The fetching thread. Waits for `pause` unless stopped; false when stopped.
  bool Pause(std::chrono::milliseconds pause);

  // Any thread. Ends the running Fetch or Pause soon and every later one at once.
  void Stop();
  bool stopped() const;

 private:
  CURLM* multi_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool stopped_ = false;  // under lock_
};
