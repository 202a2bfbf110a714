#include "download/transfer/http_fetcher.h"

#include "net/curl_handles.h"
#include "net/http_client.h"

namespace {

constexpr long kMaxRedirects = 5;
// libcurl's largest receive buffer: fewer, larger writes to the file.
constexpr long kReceiveBufferBytes = 512 * 1024;
// How often an idle fetch looks at the time, for the stall limit.
constexpr int kIdleWakeMs = 200;

// What the callbacks of one fetch share.
struct FetchState {
  CURL* handle = nullptr;
  FetchSink* sink = nullptr;
  AnswerHead head;
  bool headTaken = false;
  std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
};

bool IsHeadEnd(std::string_view line) { return line == "\r\n" || line == "\n"; }

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  FetchState& state = *static_cast<FetchState*>(user);
  state.lastByte = std::chrono::steady_clock::now();
  const std::string_view line(data, size * count);
  if (!IsHeadEnd(line)) {
    ReadHeaderLine(state.head, line);
    return line.size();
  }
  // Interim answers and the redirects libcurl follows carry no body of ours.
  char* location = nullptr;
  curl_easy_getinfo(state.handle, CURLINFO_REDIRECT_URL, &location);
  if (state.head.status < 200 || (state.head.status >= 300 && state.head.status < 400 && location)) {
    return line.size();
  }
  state.headTaken = true;
  return state.sink->onHead(state.head) ? line.size() : 0;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  FetchState& state = *static_cast<FetchState*>(user);
  state.lastByte = std::chrono::steady_clock::now();
  const std::string_view bytes(data, size * count);
  if (!state.headTaken || !state.sink->onBody(bytes)) return 0;  // ends the fetch
  return bytes.size();
}

void SetOptions(CURL* handle, const FetchRequest& request, FetchState& state, curl_slist* headers,
                long connectSeconds) {
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectSeconds);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
  if (request.offset > 0) {
    curl_easy_setopt(handle, CURLOPT_RANGE, (std::to_string(request.offset) + "-").c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  }
}

}  // namespace

HttpFetcher::HttpFetcher() : multi_((InitHttpClient(), curl_multi_init())) {}

HttpFetcher::~HttpFetcher() { curl_multi_cleanup(multi_); }

FetchEnd HttpFetcher::Fetch(const FetchRequest& request, FetchSink& sink) {
  const CurlEasy handle(curl_easy_init());
  if (!multi_ || !handle) return FetchEnd::Broken;
  const CurlSlist headers(request.offset > 0 ? curl_slist_append(nullptr, ("If-Range: " + request.validator).c_str())
                                             : nullptr);
  FetchState state;
  state.handle = handle.get();
  state.sink = &sink;
  const HttpWaitLimits limits = CurrentHttpWaitLimits();
  SetOptions(handle.get(), request, state, headers.get(), limits.connectSeconds);
  if (curl_multi_add_handle(multi_, handle.get()) != CURLM_OK) return FetchEnd::Broken;
  // The stall is timed here rather than by libcurl's low-speed check, which
  // averages over several seconds and so gives up long after the limit.
  const auto stallLimit = std::chrono::seconds(limits.stallSeconds);
  int running = 1;
  while (running > 0 && !stopped()) {
    if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
    if (std::chrono::steady_clock::now() - state.lastByte > stallLimit) break;
    // Wakes for data, for libcurl's own timers, and for Stop.
    if (running > 0 && curl_multi_poll(multi_, nullptr, 0, kIdleWakeMs, nullptr) != CURLM_OK) break;
  }
  CURLcode result = CURLE_FAILED_INIT;
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  curl_multi_remove_handle(multi_, handle.get());
  if (stopped()) return FetchEnd::Stopped;
  return result == CURLE_OK && state.headTaken ? FetchEnd::Whole : FetchEnd::Broken;
}

bool HttpFetcher::Pause(std::chrono::milliseconds pause) {
  std::unique_lock<std::mutex> hold(lock_);
  return !wake_.wait_for(hold, pause, [this] { return stopped_; });
}

void HttpFetcher::Stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  wake_.notify_all();
  curl_multi_wakeup(multi_);
}

bool HttpFetcher::stopped() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return stopped_;
}
