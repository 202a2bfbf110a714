/*
 * Runs ShownText over a table of school texts and compares each result with the text expected on
 * screen, naming the input when a row fails.
 */
#include "store/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ShownText, ControlAndDirectionCharactersAreLeftOutAndLineBreaksBecomeBlanks) {
  // The NUL row needs the `s` suffix, since a plain literal would end at the NUL. It is split
  // after \x07 because the escape would otherwise take "de" as more hex digits.
  const struct {
    std::string school;
    std::string shown;
  } cases[] = {
      {"资金时间价值", "资金时间价值"},
      {"\x1b[31m红色\x1b[0m", "[31m红色[0m"},
      {"\u202Egpj.exe", "gpj.exe"},
      {"a\u2066b\u2069c\u200Fd\u061Ce", "abcde"},
      {"第一章\r\n第二节\t完", "第一章  第二节 完"},
      {"nul\0bell\x07"
       "del\x7F"s,
       "nulbelldel"},
      {"c1\u0085\u009Fend", "c1end"},
      {"\u00A9 ©\u00A0 kept", "\u00A9 ©\u00A0 kept"},  // letters past the controls stay
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.school), c.shown) << c.school;
}

}  // namespace
