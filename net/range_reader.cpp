#include "net/range_reader.h"

#include "core/thread_role.h"
#include "net/curl_handles.h"
#include "net/http_client.h"
#include "net/http_head.h"

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's largest receive buffer: fewer, larger hand-overs.
constexpr long kReceiveBufferBytes = 512 * 1024;
// How often an idle read looks at the time, for the stall limit.
constexpr int kIdleWakeMs = 200;

// What the callbacks of one read share.
struct ReadState {
  RangeSink* sink = nullptr;
  long status = 0;        // of the head being read
  bool location = false;  // the head being read names another address
  bool headTaken = false;
  Clock::time_point lastByte = Clock::now();
};

bool IsHeadEnd(std::string_view line) { return line == "\r\n" || line == "\n"; }

// libcurl follows every 3xx answer that names a Location, up to the bound.
bool IsFollowed(const ReadState& state) { return state.status >= 300 && state.status < 400 && state.location; }

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  ReadState& state = *static_cast<ReadState*>(user);
  const std::string_view line(data, size * count);
  if (const auto status = StatusLineCode(line)) {
    state.status = *status;
    state.location = false;
  } else if (HeaderValue(line, "Location")) {
    state.location = true;
  }
  bool go = !state.sink->onHeaderLine || state.sink->onHeaderLine(line);
  if (go && IsHeadEnd(line) && state.status >= 200 && !IsFollowed(state)) {
    state.headTaken = true;
    go = !state.sink->onHead || state.sink->onHead(state.status);
  }
  state.lastByte = Clock::now();  // after the callbacks: their time is not a stall
  return go ? line.size() : 0;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  ReadState& state = *static_cast<ReadState*>(user);
  const std::string_view bytes(data, size * count);
  // The body of an interim answer or of a redirect is none of the caller's.
  const bool go = !state.headTaken || !state.sink->onBody || state.sink->onBody(bytes);
  state.lastByte = Clock::now();
  return go ? bytes.size() : 0;
}

RangeEnd EndOf(CURLcode result, const ReadState& state) {
  switch (result) {
    case CURLE_OK: return state.headTaken ? RangeEnd::Whole : RangeEnd::Broken;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS: return RangeEnd::Refused;
    default: return RangeEnd::Broken;
  }
}

}  // namespace

RangeReader::RangeReader() : multi_((InitHttpClient(), curl_multi_init())) {}

RangeReader::~RangeReader() { curl_multi_cleanup(multi_); }

RangeEnd RangeReader::Read(const RangeRequest& request, RangeSink& sink) {
  RefuseOnUiThread("RangeReader::Read");
  if (stopped()) return RangeEnd::Stopped;
  const CurlEasy handle(curl_easy_init());
  if (!multi_ || !handle) return RangeEnd::Broken;
  CURL* h = handle.get();
  const std::string range = std::to_string(request.offset) + "-";
  const CurlSlist headers(request.offset > 0 && !request.validator.empty()
                              ? curl_slist_append(nullptr, ("If-Range: " + request.validator).c_str())
                              : nullptr);
  ReadState state;
  state.sink = &sink;
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  SetHttpTransferOptions(h);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRangeRedirects);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
  if (request.offset > 0) curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (curl_multi_add_handle(multi_, h) != CURLM_OK) return RangeEnd::Broken;
  // The stall is timed here rather than by libcurl's low-speed check, which
  // averages over several seconds and so gives up long after the limit, and
  // which would count the time a callback holds the transfer.
  const auto stallLimit = std::chrono::seconds(CurrentHttpWaitLimits().stallSeconds);
  int running = 1;
  while (running > 0 && !stopped()) {
    if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
    if (Clock::now() - state.lastByte > stallLimit) break;
    // Wakes for data, for libcurl's own timers, and for Stop.
    if (running > 0 && curl_multi_poll(multi_, nullptr, 0, kIdleWakeMs, nullptr) != CURLM_OK) break;
  }
  CURLcode result = CURLE_FAILED_INIT;
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  curl_multi_remove_handle(multi_, h);
  if (stopped()) return RangeEnd::Stopped;
  return EndOf(result, state);
}

bool RangeReader::Pause(std::chrono::milliseconds pause) {
  std::unique_lock<std::mutex> hold(lock_);
  return !wake_.wait_for(hold, pause, [this] { return stopped_; });
}

void RangeReader::Stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  wake_.notify_all();
  curl_multi_wakeup(multi_);
}

bool RangeReader::stopped() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return stopped_;
}
