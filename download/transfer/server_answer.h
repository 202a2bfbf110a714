#pragma once
// How a transfer reads the head of the server's answer and judges it against
// what it asked for: pure rules, so that every case is tested without a
// server. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "download/transfer/resume_records.h"
#include "net/http_head.h"

// What a transfer needs of an answer's head.
struct AnswerHead {
  long status = 0;
  std::int64_t contentLength = -1;  // -1: not announced
  std::string contentRange;         // empty when absent
  std::string etag;
  std::string lastModified;
  std::string contentType{};  // empty when absent
};

// Takes one header line as libcurl hands it over (with its line end). A
// status line starts a new head, since redirects bring several. An ETag or
// Last-Modified with a control character inside counts as absent.
void ReadHeaderLine(AnswerHead& head, std::string_view line);

// The If-Range value that proves the server still has the same file: the
// strong ETag, else the Last-Modified date; empty when there is none (the
// bytes on disk cannot be continued then).
std::string ResumeValidator(const TransferOrigin& origin);

enum class AnswerKind {
  Continues,  // 206 with the bytes from the offset asked, of the same file (its validator the stored one)
  WholeFile,  // 200: the body is the whole file, from its first byte
  Refused,    // a client error: asking again would not help
  NotVideo,   // 200 or 206 with a Content-Type of text, JSON, HTML or XML: no lesson video
  Mismatch,   // an answer that does not fit the bytes on disk: start them over
  TryLater,   // a server error or an answer without a body to keep
};

// Judges the head of the answer to a request from `offset` (0: the whole
// file) of the file `origin` describes.
AnswerKind JudgeAnswer(const AnswerHead& head, std::int64_t offset, const TransferOrigin& origin);

// The origin a whole-file answer gives the bytes of `url`; total -1 when the
// size was not announced.
TransferOrigin OriginOf(const AnswerHead& head, const std::string& url);

// Whether `head`, the answer to a request for the bytes from `length` on,
// says the file ends there: 416 with "bytes */LENGTH". The one proof that a
// whole answer whose length was never announced was not cut short.
bool ConfirmsLength(const AnswerHead& head, std::int64_t length);
