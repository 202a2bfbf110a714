#pragma once
// The three request routines of the client, on libcurl. GET and POST save the
// answer body scrambled (ScrambleText) to an answer file and share the cookie
// store; the download saves a body unchanged (pictures).
//
// Only http and https URLs are fetched; redirects are not followed. A
// transfer that fails (no connection, no byte for the stall limit, cut short,
// longer than its limit) leaves an empty file; an HTTP error status keeps
// the body it came with.
// Every routine returns 0: callers judge the answer by what it holds.
// A failure or an HTTP error status is a warning in the program log with
// the method and the URL without its query (UrlForLog of web_address.h),
// never the form fields, cookies or answer.
// Any thread.

#include <cstdint>
#include <string>

// Cookie modes: store replaces the cookie store with exactly the cookies this
// request receives and sends none; send sends the store and keeps nothing.
inline constexpr int kCookieModeSend = 0;
inline constexpr int kCookieModeStore = 1;

// A cover picture is never more than a few megabytes.
inline constexpr std::uint64_t kMaxPictureBytes = 8u << 20;
// A service answer is far smaller (a class of 3,000 lessons is under 1 MB):
// a longer body is no answer of the school and is refused like a failed
// transfer, before it fills memory and the answer file.
inline constexpr std::uint64_t kMaxAnswerBytes = 16u << 20;

// Initialises libcurl once per process. The routines call it themselves; the
// program calls it at start, before any worker thread exists.
void InitHttpClient();

// The version of libcurl the client runs with, as "8.1.2". Any thread.
std::string CurlVersionText();

// Bounds on waiting for a service: seconds to connect, seconds without one
// received byte after which a transfer is given up, and seconds a whole
// service request may take (an answer that trickles in ends there too; not
// for lesson streams and downloads, which have their own rules).
struct HttpWaitLimits {
  long connectSeconds = 15;
  long stallSeconds = 30;
  long requestSeconds = 60;
};
void SetHttpWaitLimits(const HttpWaitLimits& limits);
// The limits in force, for other transfers that keep the same bounds.
HttpWaitLimits CurrentHttpWaitLimits();

// Gives a libcurl transfer what every transfer of the client has: http and
// https only, also after a redirect (redirects are not followed unless the
// caller asks), no alarm signals, and the connect limit in force. Each
// caller bounds the stall itself: the routines here with libcurl's
// low-speed check, the range reader (`range_reader.h`) by its own clock.
typedef void CURL;  // as libcurl declares it
void SetHttpTransferOptions(CURL* handle);

// GET `url` into `answerFile` (at most kMaxAnswerBytes). When `body` is
// given it receives the bytes of this request's answer as they arrived, so
// that a caller judges its own answer even if another request of the same
// kind rewrites the file.
void HttpGetToFile(const std::string& url, const std::string& answerFile, int cookieMode, std::string* body = nullptr);
// POST `fields` (sent as they are, with libcurl's default form content
// type), with the same limit.
void HttpPostToFile(const std::string& url, const std::string& fields, const std::string& answerFile, int cookieMode,
                    std::string* body = nullptr);
// GET `url` into `targetFile` unchanged, without cookies. A body longer than
// `maxBytes` is refused and leaves an empty file.
void HttpDownloadToFile(const std::string& url, const std::string& targetFile,
                        std::uint64_t maxBytes = kMaxPictureBytes);
