// Code page conversions: Chinese text both ways, characters the target cannot
// hold, bytes that are not text, and UTF-16 with surrogate pairs.
#include <gtest/gtest.h>

#include <string>

#include "store/encoding.h"

namespace {

// The GBK bytes of "中文" and of "学".
const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";
const std::string kXueGbk = "\xD1\xA7";

class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { SetProgramCodePage(saved_); }
  const std::string saved_ = ProgramCodePage();
};

struct Case {
  const char* codePage;
  std::string input;
  std::string expected;
};

TEST_F(CodePage, Utf8ToAnsi) {
  const Case cases[] = {
      {"GBK", "中文 abc", kZhongWenGbk + " abc"},
      {"GBK", "学\xF0\x9F\x98\x80!", kXueGbk + "?!"},  // an emoji has no GBK form
      {"GBK",
       "a\xFF"
       "b",
       "a?b"},                             // not UTF-8
      {"GBK", "中\xE6\x96", "\xD6\xD0?"},  // cut in the middle of a character
      {"UTF-8", "中文 abc", "中文 abc"},
      {"UTF-8",
       "a\xFF"
       "b\xC0\x80",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"GBK", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"GBK", "", ""},
  };
  for (const Case& c : cases) {
    SetProgramCodePage(c.codePage);
    EXPECT_EQ(Utf8ToAnsi(c.input), c.expected) << c.codePage << " " << c.input;
  }
}

TEST_F(CodePage, AnsiToUtf8) {
  const Case cases[] = {
      {"GBK", kZhongWenGbk + "?x=1", "中文?x=1"},
      {"GBK", "\xD6", "\xEF\xBF\xBD"},  // half a character
      {"UTF-8", "中文", "中文"},
  };
  for (const Case& c : cases) {
    SetProgramCodePage(c.codePage);
    EXPECT_EQ(AnsiToUtf8(c.input), c.expected) << c.codePage << " " << c.input;
  }
}

TEST_F(CodePage, AnsiToWide) {
  SetProgramCodePage("GBK");
  EXPECT_EQ(AnsiToWide(kZhongWenGbk + "/a.mp4"), u"中文/a.mp4");
  SetProgramCodePage("UTF-8");
  EXPECT_EQ(AnsiToWide("D:\\课\xF0\x9F\x98\x80"), u"D:\\课\U0001F600");
  EXPECT_EQ(AnsiToWide("\xFF"), u"\uFFFD");
}

TEST_F(CodePage, GbkRoundTripsThroughUtf8) {
  SetProgramCodePage("GBK");
  const std::string gbk = kZhongWenGbk + kXueGbk + " 0-9";
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(gbk)), gbk);
}

}  // namespace
