// The values the rate and clarity popups send.
#include "player/choice_popups.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace {

TEST(ChoicePopups, RatesAreTheNearestSinglePrecisionNumbers) {
  const std::uint32_t bits[] = {0x40000000, 0x3FE66666, 0x3FCCCCCD, 0x3FB33333, 0x3F99999A, 0x3F800000, 0x3F4CCCCD};
  static_assert(std::size(bits) == std::size(kPlayRates));
  for (size_t i = 0; i < std::size(bits); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kPlayRates[i]), bits[i]) << "btn" << i + 1;
  }
}

TEST(ChoicePopups, ClaritiesPickTheThreeStreamsAndTheDefault) {
  std::string texts;
  for (const char* clarity : kClarityChoices) texts += std::string(clarity) + " ";
  EXPECT_EQ(texts, "0 1 2 -1 ");
}

}  // namespace
