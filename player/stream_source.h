#pragma once
// A lesson stream that the program reads for libVLC. libVLC's own http
// access follows a redirect to any scheme, so a school that answers a stream
// with a redirect to "file:///..." would have a local file played; the
// stream is therefore fetched with libcurl instead: http and https only, no
// redirect followed, the HTTP client's bounded waits, in windows of 1 MB as
// libVLC reads and seeks (ranges; a server without them is read from the
// start). Any thread.

#include <atomic>
#include <memory>
#include <string>

struct libvlc_instance_t;
struct libvlc_media_t;

class StreamSource {
 public:
  explicit StreamSource(std::string url) : url_(std::move(url)) {}

  // A media that reads this stream; null when libVLC refuses to make one.
  // The source must outlive the media and every player of it.
  libvlc_media_t* NewMedia(libvlc_instance_t* instance);
  // Ends every read of the stream at once, now and later, so that stopping
  // a player never waits for a school that does not answer.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  const std::string& url() const { return url_; }

 private:
  const std::string url_;
  std::atomic<bool> stopped_{false};
};
