/*
 * Turns the text of skin attributes into colours, numbers, rectangles and name/value pairs,
 * working on views of the caller's text and copying only what ParseAttributeList returns.
 * Rectangles and sizes go through ParseInts to ParseInt, which trims its piece, so spaces around
 * the commas do no harm. ParseColor alone tells the caller that a value was malformed; the number
 * parsers fall back to 0.
 */
#include "ui/skin/attributes.h"

#include <cctype>
#include <charconv>

namespace skin {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Reads up to `count` comma-separated integers into `out`.
void ParseInts(std::string_view text, int* out, int count) {
  for (int i = 0; i < count && !text.empty(); ++i) {
    const size_t comma = text.find(',');
    out[i] = ParseInt(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

bool ParseColor(std::string_view text, DWORD& argb) {
  text = Trim(text);
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  } else {
    return false;
  }
  if (text.size() != 6 && text.size() != 8) return false;
  DWORD value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops at the first character that is no hex digit, so "#12345G" would pass as
  // 0x12345 without the test of the end. On failure argb keeps the caller's value.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  argb = text.size() == 6 ? (0xFF000000u | value) : value;
  return true;
}

int ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  // from_chars accepts no leading '+', hence the step above. It stops at the first non-digit, so
  // "12px" gives 12, and leaves 0 when there are no digits or the number overflows.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

RECT ParseRect(std::string_view text) {
  int v[4] = {0, 0, 0, 0};
  ParseInts(text, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(std::string_view text) {
  int v[2] = {0, 0};
  ParseInts(text, v, 2);
  return SIZE{v[0], v[1]};
}

bool ParseBool(std::string_view text) {
  text = Trim(text);
  if (text.size() == 4) {
    const char* t = "true";
    for (size_t i = 0; i < 4; ++i) {
      if (std::tolower(static_cast<unsigned char>(text[i])) != t[i]) return false;
    }
    return true;
  }
  return ParseInt(text) != 0;
}

std::vector<std::pair<std::string, std::string>> ParseAttributeList(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (true) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) break;
    const std::string_view name = Trim(text.substr(0, eq));
    text.remove_prefix(eq + 1);
    text = Trim(text);
    if (text.empty() || (text.front() != '"' && text.front() != '\'')) continue;
    const char quote = text.front();
    const size_t close = text.find(quote, 1);
    if (close == std::string_view::npos) break;
    pairs.emplace_back(std::string(name), std::string(text.substr(1, close - 1)));
    // The whole value is cut off, so an '=' inside quotes is not taken for the next pair.
    text.remove_prefix(close + 1);
  }
  return pairs;
}

}  // namespace skin
