// Code page conversions: Chinese text both ways, characters the target cannot
// hold, bytes that are not text, and UTF-16 with surrogate pairs; the
// program's code page under locales that are not UTF-8.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "store/encoding.h"
#include "tests/store/temp_folder.h"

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

// Runs the code page probe with `environment` (shell assignments) in front
// and returns what it reports, one "name=value" per line.
std::map<std::string, std::string> ProbeUnder(const std::string& environment) {
  std::map<std::string, std::string> report;
  FILE* pipe = popen((environment + " " + CODE_PAGE_PROBE).c_str(), "r");
  if (pipe == nullptr) return report;
  std::string out;
  char buffer[1024];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return report;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return report;
}

void ExpectUtf8Inside(const std::map<std::string, std::string>& report) {
  EXPECT_EQ(report.at("codepage"), "UTF-8");
  EXPECT_EQ(report.at("toutf8"), "张三");
  EXPECT_EQ(report.at("fromutf8"), "张三");
}

TEST(ProgramCodePage, IsUtf8UnderThePlainCLocale) {
  const auto report = ProbeUnder("env -u LANGUAGE LANG=C LC_ALL=C");
  ASSERT_EQ(report.count("codepage"), 1u) << "the probe did not run";
  ExpectUtf8Inside(report);
}

TEST(ProgramCodePage, IsUtf8UnderAGbkLocale) {
  // A GBK locale of its own, so the test does not depend on the locales installed.
  TempFolder locales;
  const std::string build = "localedef -i zh_CN -f GBK " + locales / "zh_CN.GBK" + " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build a GBK locale here";
  const auto report = ProbeUnder("env -u LANGUAGE LOCPATH=" + locales.path() + " LANG=zh_CN.GBK LC_ALL=zh_CN.GBK");
  ASSERT_EQ(report.count("locale"), 1u) << "the probe did not run";
  ASSERT_EQ(report.at("locale"), "GBK");  // the locale really is GBK
  ExpectUtf8Inside(report);
}

}  // namespace
