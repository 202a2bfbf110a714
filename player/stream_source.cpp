#include "player/stream_source.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "net/curl_handles.h"
#include "net/http_client.h"

namespace {

constexpr std::uint64_t kWindowBytes = 1u << 20;
constexpr std::uint64_t kUnknownSize = UINT64_MAX;

// One opening of the stream by libVLC: where it reads, and the window of
// bytes fetched last.
struct Reader {
  const StreamSource* source = nullptr;
  CurlEasy handle;
  std::uint64_t size = kUnknownSize;
  std::uint64_t offset = 0;
  std::uint64_t windowStart = 0;
  std::string window;
};

// The bytes of one fetch: those before `skip` (a server that ignores the
// range sends the stream from its start) are dropped, the rest kept up to a
// window.
struct Collect {
  std::string* window;
  std::uint64_t skip;
};

size_t CollectChunk(char* data, size_t size, size_t count, void* user) {
  Collect& collect = *static_cast<Collect*>(user);
  size_t bytes = size * count;
  const std::uint64_t skipped = std::min<std::uint64_t>(collect.skip, bytes);
  collect.skip -= skipped;
  data += skipped;
  bytes -= skipped;
  const size_t room = kWindowBytes - collect.window->size();
  collect.window->append(data, std::min(bytes, room));
  // A full window ends the fetch (libcurl reports a write error).
  return bytes > room ? 0 : size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const StreamSource*>(user)->Stopped() ? 1 : 0;
}

// The total of a "Content-Range: bytes A-B/TOTAL" answer starting at `at`.
std::uint64_t RangeTotal(CURL* handle, std::uint64_t at) {
  curl_header* header = nullptr;
  if (curl_easy_header(handle, "Content-Range", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return kUnknownSize;
  const std::string_view value(header->value);
  const size_t dash = value.find('-'), slash = value.find('/');
  std::uint64_t start = 0, total = 0;
  if (!value.starts_with("bytes ") || dash == std::string_view::npos || slash == std::string_view::npos) {
    return kUnknownSize;
  }
  const bool read = std::from_chars(value.data() + 6, value.data() + dash, start).ec == std::errc() &&
                    std::from_chars(value.data() + slash + 1, value.data() + value.size(), total).ec == std::errc();
  return read && start == at ? total : kUnknownSize;
}

// Fetches the window that begins at `at`. False when the school gave no part
// of the stream (no answer, an error status, a redirect, a range elsewhere).
bool Fetch(Reader& reader, std::uint64_t at) {
  reader.window.clear();
  reader.windowStart = at;
  if (reader.size != kUnknownSize && at >= reader.size) return true;  // the end
  CURL* h = reader.handle.get();
  const std::string range = std::to_string(at) + "-" + std::to_string(at + kWindowBytes - 1);
  Collect collect{&reader.window, 0};
  curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &collect);
  const CURLcode result = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  const bool full = reader.window.size() == kWindowBytes;
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && full)) return false;
  if (status == 206) {
    const std::uint64_t total = RangeTotal(h, at);
    if (total == kUnknownSize) return false;
    reader.size = total;
    return true;
  }
  if (status != 200) return false;
  curl_off_t length = -1;
  curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0) reader.size = static_cast<std::uint64_t>(length);
  if (at == 0) return true;
  // The whole stream again: read it from the start up to `at`.
  reader.window.clear();
  collect.skip = at;
  curl_easy_setopt(h, CURLOPT_RANGE, nullptr);
  const CURLcode again = curl_easy_perform(h);
  return again == CURLE_OK || (again == CURLE_WRITE_ERROR && reader.window.size() == kWindowBytes);
}

int Open(void* opaque, void** data, std::uint64_t* size) {
  InitHttpClient();
  auto reader = std::make_unique<Reader>();
  reader->source = static_cast<const StreamSource*>(opaque);
  reader->handle.reset(curl_easy_init());
  CURL* h = reader->handle.get();
  if (h == nullptr) return -1;
  const HttpWaitLimits limits = CurrentHttpWaitLimits();
  curl_easy_setopt(h, CURLOPT_URL, reader->source->url().c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectChunk);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, opaque);
  if (!Fetch(*reader, 0)) return -1;
  *size = reader->size;
  *data = reader.release();
  return 0;
}

ssize_t Read(void* data, unsigned char* buffer, size_t length) {
  Reader& reader = *static_cast<Reader*>(data);
  const std::uint64_t end = reader.windowStart + reader.window.size();
  if (reader.offset < reader.windowStart || reader.offset >= end) {
    if (!Fetch(reader, reader.offset)) return -1;
  }
  const std::uint64_t inWindow = reader.offset - reader.windowStart;
  if (inWindow >= reader.window.size()) return 0;  // the end of the stream
  const size_t bytes = std::min<std::uint64_t>(length, reader.window.size() - inWindow);
  std::memcpy(buffer, reader.window.data() + inWindow, bytes);
  reader.offset += bytes;
  return static_cast<ssize_t>(bytes);
}

int Seek(void* data, std::uint64_t offset) {
  static_cast<Reader*>(data)->offset = offset;
  return 0;
}

void Close(void* data) { delete static_cast<Reader*>(data); }

}  // namespace

libvlc_media_t* StreamSource::NewMedia(libvlc_instance_t* instance) {
  return libvlc_media_new_callbacks(instance, Open, Read, Seek, Close, this);
}
