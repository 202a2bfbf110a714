/*
 * Turns milliseconds into clock text and slider thousandths into milliseconds, in whole-number
 * arithmetic that drops fractions.
 */
#include "player/play_time.h"

#include <cstdio>

std::string FormatPlayTime(std::int64_t ms) {
  // Negative times show as 00:00:00; 3725999 ms gives 3725 s, shown as 01:02:05.
  const std::int64_t seconds = ms < 0 ? 0 : ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
  return text;
}

// Multiplies in 64 bits before dividing, so short lengths keep their precision: 500 of 2700 ms
// gives 1350.
std::int64_t PlayedMs(int thousandths, std::int64_t lengthMs) { return thousandths * lengthMs / 1000; }
