/*
 * Walks the chain of hold ways that FirstHoldWay starts and NextHoldWay continues, for each
 * combination of session bus and X display, and compares the whole sequence with the expected one.
 */
#include "desktop/screen_saver_hold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The ways tried, in order, until one holds or nothing is left.
std::vector<HoldWay> WaysTried(bool sessionBus, bool xDisplay) {
  // The list starts with one entry, so back() is valid at once; the loop ends only when the chain
  // reaches kNothing.
  std::vector<HoldWay> tried = {FirstHoldWay(sessionBus, xDisplay)};
  while (tried.back() != HoldWay::kNothing) tried.push_back(NextHoldWay(tried.back(), xDisplay));
  return tried;
}

TEST(ScreenSaverHoldTest, TheWaysAreTriedFromTheScreenSaverServiceDownToNothing) {
  using enum HoldWay;
  const struct {
    bool sessionBus;
    bool xDisplay;
    std::vector<HoldWay> tried;
  } cases[] = {
      {true, true, {kScreenSaver, kPortal, kXReset, kNothing}},
      {true, false, {kScreenSaver, kPortal, kNothing}},
      {false, true, {kXReset, kNothing}},
      {false, false, {kNothing}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WaysTried(c.sessionBus, c.xDisplay), c.tried) << "bus " << c.sessionBus << ", X " << c.xDisplay;
  }
}

}  // namespace
