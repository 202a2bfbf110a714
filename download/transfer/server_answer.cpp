#include "download/transfer/server_answer.h"

#include <cctype>

#include "download/transfer/video_head.h"

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A validator the resume record could not keep counts as not sent: a resume
// could never prove the bytes on disk with it.
std::string_view Validator(std::string_view value) { return IsResumeRecordValue(value) ? value : std::string_view(); }

// Whether a 206 is of the same file as the bytes on disk: every validator it
// sends is the stored one, and it sends at least one the stored origin has.
// A 206 without one proves nothing: the file may have changed since.
bool ProvesSameFile(const AnswerHead& head, const TransferOrigin& origin) {
  if (!head.etag.empty() && head.etag != origin.etag) return false;
  if (!head.lastModified.empty() && !origin.lastModified.empty() && head.lastModified != origin.lastModified) {
    return false;
  }
  return (!head.etag.empty() && !origin.etag.empty()) ||
         (!head.lastModified.empty() && head.lastModified == origin.lastModified);
}

}  // namespace

void ReadHeaderLine(AnswerHead& head, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    head = {};
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      const auto status = ParseHeadNumber(line.substr(space + 1, 3));
      head.status = status ? static_cast<long>(*status) : 0;
    }
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = Trim(line.substr(colon + 1));
  if (SameName(name, "Content-Length")) {
    head.contentLength = ParseHeadNumber(value).value_or(-1);
  } else if (SameName(name, "Content-Range")) {
    head.contentRange = value;
  } else if (SameName(name, "ETag")) {
    head.etag = Validator(value);
  } else if (SameName(name, "Last-Modified")) {
    head.lastModified = Validator(value);
  } else if (SameName(name, "Content-Type")) {
    head.contentType = value;
  }
}

std::string ResumeValidator(const TransferOrigin& origin) {
  // A weak tag (W/"...") may not validate a range.
  if (!origin.etag.empty() && !origin.etag.starts_with("W/")) return origin.etag;
  return origin.lastModified;
}

AnswerKind JudgeAnswer(const AnswerHead& head, std::int64_t offset, const TransferOrigin& origin) {
  if ((head.status == 200 || head.status == 206) && IsTextContentType(head.contentType)) return AnswerKind::NotVideo;
  if (head.status == 200) return AnswerKind::WholeFile;
  if (head.status == 206) {
    const auto range = ParseContentRange(head.contentRange);
    const bool fits = offset > 0 && range && range->first == offset && range->last + 1 == origin.total &&
                      range->total == origin.total && ProvesSameFile(head, origin);
    return fits ? AnswerKind::Continues : AnswerKind::Mismatch;
  }
  if (head.status == 416) return AnswerKind::Mismatch;  // the bytes asked for are not there any more
  if (head.status >= 400 && head.status < 500) return AnswerKind::Refused;
  return AnswerKind::TryLater;
}

TransferOrigin OriginOf(const AnswerHead& head, const std::string& url) {
  return {url, head.etag, head.lastModified, head.contentLength};
}

bool ConfirmsLength(const AnswerHead& head, std::int64_t length) {
  return head.status == 416 && head.contentRange == "bytes */" + std::to_string(length);
}
