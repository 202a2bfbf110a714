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
