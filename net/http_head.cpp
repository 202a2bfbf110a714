/*
 * Parses single lines and values of an HTTP response head without copying text. Whatever does not
 * fit the expected form gives nullopt rather than a partial result, and the numbers all go through
 * ParseHeadNumber.
 */
#include "net/http_head.h"

#include <charconv>

std::optional<std::int64_t> ParseHeadNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  // The whole text must be digits: "12a" stops early, an overflow sets the error, and from_chars
  // would accept a minus sign.
  if (text.empty() || failure != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  if (!value.starts_with("bytes ")) return std::nullopt;
  value.remove_prefix(6);
  const std::size_t dash = value.find('-');
  const std::size_t slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  const auto first = ParseHeadNumber(value.substr(0, dash));
  const auto last = ParseHeadNumber(value.substr(dash + 1, slash - dash - 1));
  const auto total = ParseHeadNumber(value.substr(slash + 1));
  // The last position is inclusive, so it must lie below the total: "bytes 0-499/500" passes,
  // "bytes 0-500/500" does not. An unknown total, "*", is refused as no number.
  if (!first || !last || !total || *first > *last || *last >= *total) return std::nullopt;
  return ContentRange{*first, *last, *total};
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<long> StatusLineCode(std::string_view line) {
  if (!line.starts_with("HTTP/")) return std::nullopt;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // "HTTP/1.1 206 Partial Content" gives 206.
  const auto status = ParseHeadNumber(line.substr(space + 1, 3));
  if (!status) return std::nullopt;
  return static_cast<long>(*status);
}

std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
  // The colon must follow the name directly, so a longer header name that begins the same does not
  // match.
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Lower(line[i]) != Lower(name[i])) return std::nullopt;
  }
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
  // A view into `line`, valid only as long as its text; empty, not nullopt, for a header without a
  // value.
  return value;
}
