/*
 * Writes and reads the text of the origin and of the ranges records, without touching the disk. A
 * ranges record is formatted, padded and sealed with a checksum; its parser checks size, header
 * and checksum before it reads a number. A text that does not fit gives nullopt, not a partial
 * result. ParseRangesFile then picks the highest sequence among the records that pass.
 */
#include "download/transfer/resume_records.h"

#include <charconv>

namespace {

constexpr std::string_view kOriginHeader = "orvik-transfer 1";
constexpr std::string_view kRangesHeader = "orvik-ranges 2\ncheck=";
constexpr std::size_t kCheckDigits = 16;
// 21 bytes of header, 16 digits and a line end make 38, which leaves 474 of a record's 512 bytes
// for its body.
constexpr std::size_t kSealBytes = kRangesHeader.size() + kCheckDigits + 1;

// The lines of `text`, each ended by '\n'; nullopt when the last is not.
std::optional<std::vector<std::string_view>> Lines(std::string_view text) {
  // Refusing a text without a final line end also means the find below always succeeds. An empty
  // text gives no lines, not a failure.
  if (text.size() > kMaxResumeRecordBytes || (!text.empty() && text.back() != '\n')) return std::nullopt;
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A count as this file writes it: decimal digits, no sign, no leading zero.
std::optional<std::int64_t> ParseCount(std::string_view text) {
  // from_chars takes a minus sign, even before a zero.
  if (text.empty() || text.front() < '0' || text.front() > '9' || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  // Overflow sets failure; stop falls short of end when something follows the digits, as in "12x".
  if (failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The value of "key=value" when the line has exactly that key and a plain
// value, which may be empty.
std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
  // The size check keeps line[key.size()] inside the line. Only the '=' right after the key
  // divides, so a url may hold more of them.
  if (line.size() < key.size() + 1 || !line.starts_with(key) || line[key.size()] != '=') return std::nullopt;
  const std::string_view value = line.substr(key.size() + 1);
  if (!IsResumeRecordValue(value)) return std::nullopt;
  return value;
}

}  // namespace

bool IsResumeRecordValue(std::string_view value) {
  for (const char c : value) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// The values are not checked here: a line break in one would add a sixth line, and ParseOrigin
// would refuse the text.
std::string FormatOrigin(const TransferOrigin& origin) {
  std::string text(kOriginHeader);
  text += "\nurl=" + origin.url + "\netag=" + origin.etag + "\nlast-modified=" + origin.lastModified +
          "\ntotal=" + std::to_string(origin.total) + "\n";
  return text;
}

std::optional<TransferOrigin> ParseOrigin(std::string_view text) {
  const auto lines = Lines(text);
  if (!lines || lines->size() != 5 || (*lines)[0] != kOriginHeader) return std::nullopt;
  const auto url = Value((*lines)[1], "url");
  const auto etag = Value((*lines)[2], "etag");
  const auto lastModified = Value((*lines)[3], "last-modified");
  const auto total = Value((*lines)[4], "total");
  const auto count = total ? ParseCount(*total) : std::nullopt;
  // The etag and the date may be empty, the url may not. A total of -1 already failed in
  // ParseCount, so such an origin is not read back.
  if (!url || url->empty() || !etag || !lastModified || !count) return std::nullopt;
  return TransferOrigin{std::string(*url), std::string(*etag), std::string(*lastModified), *count};
}

namespace {

// FNV-1a, 64 bits: enough to tell a record that was cut short or mixed with another.
std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

std::string CheckText(std::uint64_t check) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(kCheckDigits, '0');
  // Fills from the last digit back, four bits each: 0x1f gives fourteen zeros, then "1f".
  for (std::size_t i = kCheckDigits; i-- > 0; check >>= 4) text[i] = kDigits[check & 15];
  return text;
}

// One record: its body's lines "sequence=N" and "BEGIN-END", then empty lines to its end.
std::optional<RangesRecord> ParseRangesRecord(std::string_view text, std::int64_t total) {
  if (text.size() != kRangesRecordBytes || !text.starts_with(kRangesHeader) || text[kSealBytes - 1] != '\n') {
    return std::nullopt;
  }
  std::string_view body = text.substr(kSealBytes);
  if (text.substr(kRangesHeader.size(), kCheckDigits) != CheckText(Checksum(body))) return std::nullopt;
  const std::size_t end = body.find_last_not_of('\n');
  if (end == std::string_view::npos) return std::nullopt;
  // Drops the padding but keeps the last line's own line end, which Lines requires. A character
  // other than a line end was found, so there is at least one line to index below.
  const auto lines = Lines(body.substr(0, end + 2));
  if (!lines) return std::nullopt;
  const auto sequence = Value((*lines)[0], "sequence");
  const auto number = sequence ? ParseCount(*sequence) : std::nullopt;
  if (!number) return std::nullopt;
  RangesRecord record{static_cast<std::uint64_t>(*number), {}};
  std::int64_t previousEnd = -1;
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    const std::size_t dash = line.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto begin = ParseCount(line.substr(0, dash));
    const auto rangeEnd = ParseCount(line.substr(dash + 1));
    // previousEnd starts at -1 so that the first range may begin at 0. After 0-100, 100-200 is
    // refused as touching, while 101-200 is accepted if total is at least 200.
    if (!begin || !rangeEnd || *begin <= previousEnd || *rangeEnd <= *begin || *rangeEnd > total) return std::nullopt;
    record.ranges.push_back({*begin, *rangeEnd});
    previousEnd = *rangeEnd;
  }
  return record;
}

}  // namespace

std::string SealRangesRecord(std::string_view body) {
  if (kSealBytes + body.size() > kRangesRecordBytes) return {};
  std::string padded(body);
  // The padding is added before the checksum is taken, because the parser sums the whole rest of
  // the record.
  padded.resize(kRangesRecordBytes - kSealBytes, '\n');
  return std::string(kRangesHeader) + CheckText(Checksum(padded)) + "\n" + padded;
}

std::string FormatRangesRecord(const RangesRecord& record) {
  std::string body = "sequence=" + std::to_string(record.sequence) + "\n";
  for (const ByteRange& range : record.ranges) {
    body += std::to_string(range.begin) + "-" + std::to_string(range.end) + "\n";
  }
  return SealRangesRecord(body);
}

std::optional<RangesRecord> ParseRangesFile(std::string_view text, std::int64_t total) {
  if (text.size() != kRangesRecordBytes && text.size() != 2 * kRangesRecordBytes) return std::nullopt;
  std::optional<RangesRecord> newest;
  for (std::size_t at = 0; at < text.size(); at += kRangesRecordBytes) {
    auto record = ParseRangesRecord(text.substr(at, kRangesRecordBytes), total);
    // A record lies where its number puts it; a copy elsewhere is not ours.
    if (!record || RangesRecordOffset(record->sequence) != static_cast<std::int64_t>(at)) continue;
    // With 6 at offset 0 and 7 at 512, 7 wins; if 7 fails its checksum, 6 is returned.
    if (!newest || record->sequence > newest->sequence) newest = std::move(record);
  }
  return newest;
}

// For [0, 100) and [200, 300) this is 100; a first range that begins at 50 gives 0.
std::int64_t HeldFromStart(const ByteRanges& ranges) {
  return !ranges.empty() && ranges.front().begin == 0 ? ranges.front().end : 0;
}
