/*
 * Runs blocking HTTP transfers and leaves each answer in a file. The public routines describe
 * their request in a Transfer and hand it to Perform, which sets up a libcurl handle, collects the
 * body in memory through WriteChunk and writes the file once the transfer is over. Login cookies
 * pass through the cookie store, before or after the transfer according to the mode. The wait
 * limits are shared by all threads and read while a handle is being set up.
 */
#include "net/http_client.h"

#include <atomic>
#include <mutex>

#include <curl/curl.h>

#include "core/log.h"
#include "core/thread_role.h"
#include "net/cookie_store.h"
#include "net/curl_handles.h"
#include "net/web_address.h"
#include "store/documents.h"
#include "store/file_io.h"

namespace {

// Each limit is an atomic of its own, so worker threads read it without a lock. A change reaches
// transfers set up afterwards, not those already running.
std::atomic<long> connectSeconds{HttpWaitLimits{}.connectSeconds};
std::atomic<long> stallSeconds{HttpWaitLimits{}.stallSeconds};
std::atomic<long> requestSeconds{HttpWaitLimits{}.requestSeconds};

// Where the received chunks go.
struct Sink {
  std::string* kept = nullptr;  // what the answer file gets
  bool scramble = false;
  std::string* body = nullptr;
  std::uint64_t limit = 0;  // 0: no limit
  std::uint64_t received = 0;
};

size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t bytes = size * count;
  // Returning fewer bytes than were offered makes libcurl fail the transfer. A body of exactly the
  // limit still passes; one byte more does not.
  if (sink.limit && sink.received + bytes > sink.limit) return 0;  // ends the transfer
  sink.received += bytes;
  std::string chunk(data, bytes);
  // The caller's copy is taken before scrambling, so it holds the bytes as they arrived while the
  // file gets the scrambled form.
  if (sink.body) sink.body->append(chunk);
  if (sink.scramble) chunk = ScrambleText(std::move(chunk));
  sink.kept->append(chunk);
  return bytes;
}

enum class Cookies { Store, Send, None };

// Any mode other than kCookieModeStore sends the stored cookies; None is reached only through the
// default in Transfer.
Cookies CookiesOf(int cookieMode) { return cookieMode == kCookieModeStore ? Cookies::Store : Cookies::Send; }

struct Transfer {
  // Held by reference, as the form fields are by pointer: the caller's strings must live until
  // Perform returns.
  const std::string& url;
  const std::string* postFields = nullptr;
  Cookies cookies = Cookies::None;
  bool scramble = false;
  std::uint64_t limit = 0;
};

// A failed request in the log: method, address without its query (UrlForLog)
// and why. Neither the form fields, the cookies nor the answer go there.
void LogFailure(const Transfer& transfer, const std::string& why) {
  Log(LogLevel::kWarning, "net",
      std::string(transfer.postFields ? "POST " : "GET ") + UrlForLog(transfer.url) + ": " + why);
}

// The answer goes to `path` once it is whole (an empty file when the request
// failed), through the safe writer: owner-only, never through a link planted
// under that name.
void Perform(const Transfer& transfer, const std::string& path, std::string* body) {
  InitHttpClient();
  if (body) body->clear();
  CURLcode result = CURLE_FAILED_INIT;
  std::string kept;
  {
    const CurlEasy handle(curl_easy_init());
    if (!handle) {
      LogFailure(transfer, "no transfer");
      return;
    }
    Sink sink{&kept, transfer.scramble, body, transfer.limit};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, transfer.url.c_str());
    if (transfer.postFields) {
      // With the size given, libcurl does not look for a terminating zero. It does not copy the
      // fields either, so they must stay unchanged until the transfer ends.
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.postFields->size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, transfer.postFields->c_str());
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteChunk);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (transfer.postFields) curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Without the cookie engine the handle would collect nothing, and StoreReceivedCookies would
    // then leave the store empty.
    if (transfer.cookies == Cookies::Store) curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    if (transfer.cookies == Cookies::Send) SendStoredCookies(h);
    // Refuses a body whose announced length is over the limit; WriteChunk counts the bytes for
    // answers that announce none.
    if (transfer.limit) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
    SetHttpTransferOptions(h);
    // Less than one byte a second over the stall time ends the transfer, by default after 30
    // seconds.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds.load());
    curl_easy_setopt(h, CURLOPT_TIMEOUT, requestSeconds.load());
    result = curl_easy_perform(h);
    // The cookies live in the handle, so they are read before the end of this block frees it.
    if (transfer.cookies == Cookies::Store) StoreReceivedCookies(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error is still CURLE_OK to libcurl here: a 404 is logged, and its body is kept and
    // written like any other.
    if (result != CURLE_OK) {
      LogFailure(transfer, curl_easy_strerror(result));
    } else if (status >= 400) {
      LogFailure(transfer, "HTTP " + std::to_string(status));
    }
  }
  if (result != CURLE_OK) {
    // Drops what arrived before the failure, so that half an answer is not taken for a whole one.
    kept.clear();
    if (body) body->clear();
  }
  if (!ReplaceFileSafely(path, kept)) LogFailure(transfer, "cannot write " + path);
}

}  // namespace

void InitHttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

void SetHttpWaitLimits(const HttpWaitLimits& limits) {
  connectSeconds = limits.connectSeconds;
  stallSeconds = limits.stallSeconds;
  requestSeconds = limits.requestSeconds;
}

HttpWaitLimits CurrentHttpWaitLimits() { return {connectSeconds.load(), stallSeconds.load(), requestSeconds.load()}; }

void SetHttpTransferOptions(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // worker threads: no alarm signals
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectSeconds.load());
}

void HttpGetToFile(const std::string& url, const std::string& answerFile, int cookieMode, std::string* body) {
  // The call blocks until the answer is written, by default up to 60 seconds for the transfer
  // alone, which would freeze the windows.
  RefuseOnUiThread("HttpGetToFile");
  Perform({.url = url, .cookies = CookiesOf(cookieMode), .scramble = true, .limit = kMaxAnswerBytes}, answerFile, body);
}

void HttpPostToFile(const std::string& url, const std::string& fields, const std::string& answerFile, int cookieMode,
                    std::string* body) {
  RefuseOnUiThread("HttpPostToFile");
  Perform(
      {.url = url, .postFields = &fields, .cookies = CookiesOf(cookieMode), .scramble = true, .limit = kMaxAnswerBytes},
      answerFile, body);
}

void HttpDownloadToFile(const std::string& url, const std::string& targetFile, std::uint64_t maxBytes) {
  RefuseOnUiThread("HttpDownloadToFile");
  // The defaults of Transfer apply: no cookies and no scrambling. A maxBytes of 0 means no limit.
  Perform({.url = url, .limit = maxBytes}, targetFile, nullptr);
}

std::string CurlVersionText() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->version != nullptr ? info->version : "";
}
