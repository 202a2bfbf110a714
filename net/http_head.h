#pragma once
// Readers of the values in the head of an HTTP answer that the program's own
// transfers look at. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string_view>

// A whole decimal number from 0 up, taking all of `text`.
std::optional<std::int64_t> ParseHeadNumber(std::string_view text);

// "bytes FIRST-LAST/TOTAL", both ends included.
struct ContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t total = 0;
};
// Nullopt unless `value` is that, with FIRST <= LAST < TOTAL.
std::optional<ContentRange> ParseContentRange(std::string_view value);

// The status of an answer's status line ("HTTP/1.1 206 Partial Content");
// nullopt for any other line.
std::optional<long> StatusLineCode(std::string_view line);
// The value of the header `name` (in any letter case) on a header line as
// libcurl hands it over, without the spaces and line end around it; nullopt
// when the line holds another header or none.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name);
