/*
 * Turns a transfer's origin and its list of held ranges into lines of text and back, with no disk
 * access. Each text opens with its own header line; the parsers split the text, demand that header
 * and refuse the whole at a line that does not fit. Writers and readers must change together,
 * since both fix the keys and the order of lines.
 */
#include "download/transfer/side_files.h"

#include <charconv>

namespace {

constexpr std::string_view kOriginHeader = "orvik-transfer 1";
constexpr std::string_view kRangesHeader = "orvik-ranges 1";

// The lines of `text`, each ended by '\n'; nullopt when the last is not.
std::optional<std::vector<std::string_view>> Lines(std::string_view text) {
  // The line end check also keeps find below from returning npos: two ended lines give two
  // entries, but an unended last one refuses the text.
  if (text.size() > kMaxSideFileBytes || (!text.empty() && text.back() != '\n')) return std::nullopt;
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
  // "0" and "15" pass; "15x" leaves stop before end, and a number beyond 64 bits sets failure.
  if (failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The value of "key=value" when the line has exactly that key and a plain
// value, which may be empty.
std::optional<std::string_view> Value(std::string_view line, std::string_view key) {
  // "totals=5" fails for the key "total", because the character after the key must be '='.
  if (line.size() < key.size() + 1 || !line.starts_with(key) || line[key.size()] != '=') return std::nullopt;
  const std::string_view value = line.substr(key.size() + 1);
  if (!IsSideFileValue(value)) return std::nullopt;
  return value;
}

}  // namespace

bool IsSideFileValue(std::string_view value) {
  for (const char c : value) {
    // Compared unsigned so that the bytes of non-ASCII UTF-8 text, 0x80 and up, are accepted.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

std::string FormatOrigin(const TransferOrigin& origin) {
  std::string text(kOriginHeader);
  text += "\nurl=" + origin.url + "\netag=" + origin.etag + "\nlast-modified=" + origin.lastModified +
          "\ntotal=" + std::to_string(origin.total) + "\n";
  return text;
}

std::optional<TransferOrigin> ParseOrigin(std::string_view text) {
  const auto lines = Lines(text);
  // The lines are read by position, so a missing, extra or swapped one refuses the text.
  if (!lines || lines->size() != 5 || (*lines)[0] != kOriginHeader) return std::nullopt;
  const auto url = Value((*lines)[1], "url");
  const auto etag = Value((*lines)[2], "etag");
  const auto lastModified = Value((*lines)[3], "last-modified");
  const auto total = Value((*lines)[4], "total");
  const auto count = total ? ParseCount(*total) : std::nullopt;
  if (!url || url->empty() || !etag || !lastModified || !count) return std::nullopt;
  return TransferOrigin{std::string(*url), std::string(*etag), std::string(*lastModified), *count};
}

// An empty list gives the header alone, which ParseRanges reads back as an empty list, not as
// nullopt.
std::string FormatRanges(const ByteRanges& ranges) {
  std::string text(kRangesHeader);
  text += '\n';
  for (const ByteRange& range : ranges) text += std::to_string(range.begin) + "-" + std::to_string(range.end) + "\n";
  return text;
}

std::optional<ByteRanges> ParseRanges(std::string_view text, std::int64_t total) {
  const auto lines = Lines(text);
  if (!lines || lines->empty() || (*lines)[0] != kRangesHeader) return std::nullopt;
  ByteRanges ranges;
  std::int64_t previousEnd = -1;
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const std::string_view line = (*lines)[i];
    const std::size_t dash = line.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto begin = ParseCount(line.substr(0, dash));
    const auto end = ParseCount(line.substr(dash + 1));
    // With a total of 300, 0-100 then 200-300 is accepted. After 0-100, 100-200 is refused because
    // its begin is not above previousEnd, and 200-301 because it runs beyond the total.
    if (!begin || !end || *begin <= previousEnd || *end <= *begin || *end > total) return std::nullopt;
    ranges.push_back({*begin, *end});
    previousEnd = *end;
  }
  return ranges;
}

// Relies on ascending order: only the first range can hold byte 0, and without that byte nothing
// counts as held.
std::int64_t HeldFromStart(const ByteRanges& ranges) {
  return !ranges.empty() && ranges.front().begin == 0 ? ranges.front().end : 0;
}
