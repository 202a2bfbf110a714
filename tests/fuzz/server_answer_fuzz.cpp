// The head of a server's answer, line by line as libcurl hands it over, and
// how a transfer judges it: sizes never below "not announced", a content
// range only as a range of bytes within its total, a continuation only of
// the bytes asked for, and the origin a whole-file answer gives stored and
// read back unchanged.

#include <string>
#include <string_view>

#include "download/transfer/resume_records.h"
#include "download/transfer/server_answer.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr const char* kUrl = "http://127.0.0.1:8918/media/1.mp4";

void CheckJudgement(const AnswerHead& head, std::int64_t offset, const TransferOrigin& origin) {
  const AnswerKind kind = JudgeAnswer(head, offset, origin);
  if (kind == AnswerKind::WholeFile) FUZZ_CHECK(head.status == 200);
  if (kind == AnswerKind::Refused) FUZZ_CHECK(head.status >= 400 && head.status < 500 && head.status != 416);
  if (kind != AnswerKind::Continues) return;
  FUZZ_CHECK(head.status == 206 && offset > 0);
  const std::optional<ContentRange> range = ParseContentRange(head.contentRange);
  FUZZ_CHECK(range && range->first == offset && range->total == origin.total && range->last + 1 == origin.total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  const std::string text = InputText(data, size);
  AnswerHead head;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size() - 1);
    ReadHeaderLine(head, rest.substr(0, end + 1));
    rest.remove_prefix(end + 1);
    FUZZ_CHECK(head.status >= 0 && head.status <= 999);
    FUZZ_CHECK(head.contentLength >= -1);
  }

  const std::optional<ContentRange> range = ParseContentRange(head.contentRange);
  if (range) FUZZ_CHECK(range->first >= 0 && range->first <= range->last && range->last < range->total);

  const TransferOrigin origin = OriginOf(head, kUrl);
  FUZZ_CHECK(origin.total == head.contentLength);
  if (origin.total >= 0) {
    // What the transfer keeps in PATH.dl.cfg after this answer.
    const std::optional<TransferOrigin> stored = ParseOrigin(FormatOrigin(origin));
    FUZZ_CHECK(stored && *stored == origin);
  }
  const std::string validator = ResumeValidator(origin);
  FUZZ_CHECK(validator.empty() || validator == origin.etag || validator == origin.lastModified);

  CheckJudgement(head, 0, origin);
  if (range) {
    // The same answer to a request from the first byte it claims to hold.
    TransferOrigin held = origin;
    held.total = range->total;
    CheckJudgement(head, range->first, held);
  }
  return 0;
}
