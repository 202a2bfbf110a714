// The times the control bar shows.
#include "player/play_time.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayTime, HoursMinutesAndSecondsOfMilliseconds) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {{0, "00:00:00"},       {999, "00:00:00"},        {1000, "00:00:01"},
               {59999, "00:00:59"},   {61000, "00:01:01"},      {3599000, "00:59:59"},
               {5400000, "01:30:00"}, {360000000, "100:00:00"},  // hours are not wrapped
               {-5, "00:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatPlayTime(c.ms), c.text) << c.ms;
}

TEST(PlayTime, PlayedTimeIsTheFractionOfTheLength) {
  EXPECT_EQ(FormatPlayTime(PlayedMs(500, 5400000)), "00:45:00");  // half of 90 minutes
  EXPECT_EQ(PlayedMs(1000, 100000), 100000);
  EXPECT_EQ(PlayedMs(0, 100000), 0);
  EXPECT_EQ(PlayedMs(999, 7LL * 24 * 3600 * 1000), 604195200);  // no overflow for a week
}

}  // namespace
