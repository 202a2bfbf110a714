// The resume records of an unfinished transfer as found on disk: what the readers
// accept is what the writers would have written (format and read back give
// the same text and value; the record of the ranges that stands is, byte for
// byte, the one its sequence places), ranges are ascending, non-empty, apart
// and within the file, and the bytes held from the start are never below zero.

#include <cstdint>
#include <string>

#include "download/transfer/resume_records.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void CheckRanges(const std::string& text, std::int64_t total) {
  const std::optional<RangesRecord> record = ParseRangesFile(text, total);
  if (!record) return;
  std::int64_t previousEnd = -1;
  for (const ByteRange& range : record->ranges) {
    FUZZ_CHECK(range.begin > previousEnd && range.begin < range.end && range.end <= total);
    previousEnd = range.end;
  }
  const std::int64_t held = HeldFromStart(record->ranges);
  FUZZ_CHECK(held >= 0 && held <= total);
  const auto at = static_cast<std::size_t>(RangesRecordOffset(record->sequence));
  FUZZ_CHECK(at + kRangesRecordBytes <= text.size());
  FUZZ_CHECK(FormatRangesRecord(*record) == text.substr(at, kRangesRecordBytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  const std::string text = InputText(data, size);
  if (const std::optional<TransferOrigin> origin = ParseOrigin(text)) {
    FUZZ_CHECK(!origin->url.empty() && origin->total >= 0);
    FUZZ_CHECK(FormatOrigin(*origin) == text);
    FUZZ_CHECK(ParseOrigin(FormatOrigin(*origin)) == origin);
  }
  for (const std::int64_t total : {std::int64_t{0}, std::int64_t{1} << 20, INT64_MAX}) CheckRanges(text, total);
  return 0;
}
