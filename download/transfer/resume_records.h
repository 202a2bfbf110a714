#pragma once
// The text of the two resume records that let a transfer continue where an
// earlier one stopped: the origin ("PATH.dl.cfg": where the bytes come from)
// and the ranges ("PATH.dl.ranges": which bytes are already on disk). The
// readers are small pure functions that refuse anything they would not have
// written, so a damaged resume record only means starting from zero. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Resume records larger than this are never read: they are not ours.
inline constexpr std::size_t kMaxResumeRecordBytes = 64 * 1024;

struct TransferOrigin {
  std::string url;
  std::string etag;          // as the server sent it, quotes included; may be empty
  std::string lastModified;  // as the server sent it; may be empty
  std::int64_t total = 0;    // bytes of the whole file
  friend bool operator==(const TransferOrigin&, const TransferOrigin&) = default;
};

// Whether `value` can stand in a resume record: it holds no control character.
bool IsResumeRecordValue(std::string_view value);

std::string FormatOrigin(const TransferOrigin& origin);
std::optional<TransferOrigin> ParseOrigin(std::string_view text);

// Bytes [begin, end) of the file.
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};
// Ascending, each non-empty, apart from the next (neither overlapping nor touching).
using ByteRanges = std::vector<ByteRange>;

// The ranges file is rewritten in place, so a step costs one small flush
// and no file is made or renamed: it holds two records of kRangesRecordBytes,
// the one numbered `sequence` at RangesRecordOffset(sequence). Each record is
// sealed with a checksum of its body, so a record a crash cut short is
// refused and the one before it, one step older, stands.
inline constexpr std::size_t kRangesRecordBytes = 512;

struct RangesRecord {
  std::uint64_t sequence = 0;
  ByteRanges ranges;
  friend bool operator==(const RangesRecord&, const RangesRecord&) = default;
};

inline std::int64_t RangesRecordOffset(std::uint64_t sequence) {
  return static_cast<std::int64_t>(sequence % 2 * kRangesRecordBytes);
}

// The record's text, kRangesRecordBytes long; empty when its ranges do not fit.
std::string FormatRangesRecord(const RangesRecord& record);
// `body` sealed and padded into a record's text; empty when it does not fit.
std::string SealRangesRecord(std::string_view body);
// The newest sound record of a ranges file's text (one or two records).
// Also refuses ranges that are not in the order above or pass `total`.
std::optional<RangesRecord> ParseRangesFile(std::string_view text, std::int64_t total);

// How many bytes from the start of the file the ranges hold.
std::int64_t HeldFromStart(const ByteRanges& ranges);
