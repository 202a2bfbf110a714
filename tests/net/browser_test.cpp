// Web addresses and the opener: which texts count as http or https URLs (the
// scheme in any letter case), what of a URL the log may show, and that the
// opener passes such an address, or an absolute folder, to xdg-open as one
// argument, never through a shell, and opens nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "net/browser.h"
#include "net/web_address.h"
#include "tests/net/test_service.h"

namespace {

struct AddressCase {
  const char* text;
  bool web;
};

const AddressCase kAddresses[] = {
    {"http://127.0.0.1:8918/", true},
    {"https://school.test/a?b=c", true},
    {"HTTP://SCHOOL.TEST/", true},
    {"Https://school.test/", true},
    {"hTtPs://x", true},
    {"http://a b", true},  // blanks are the caller's to judge
    {"http://", false},
    {"HTTPS://", false},
    {"https:/school.test", false},
    {"http:school.test", false},
    {"httpx://school.test", false},
    {" http://school.test", false},
    {"ftp://x/", false},
    {"FTP://x/", false},
    {"file:", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"-x", false},
    {"--help", false},
    {"/usr/bin/id", false},
    {"school.test", false},
    {"", false},
};

TEST(WebAddress, HttpAndHttpsInAnyCaseWithSomethingAfterTheScheme) {
  for (const AddressCase& c : kAddresses) EXPECT_EQ(IsWebAddress(c.text), c.web) << '"' << c.text << '"';
}

TEST(WebAddress, TheLogSeesSchemeHostPortAndPathOnly) {
  const struct {
    const char* url;
    const char* logged;
  } cases[] = {
      {"http://127.0.0.1:8918/account/login?username=zhangsan&pwd=qelo2024", "http://127.0.0.1:8918/account/login"},
      {"https://school.test/media/a.mp4?token=T0K3N#t=10", "https://school.test/media/a.mp4"},
      {"https://school.test/page#sid=S1D", "https://school.test/page"},
      {"http://user:pa55@school.test:81/a?b", "http://school.test:81/a"},
      {"http://user:pa55@school.test", "http://school.test"},
      {"http://school.test/a@b/c", "http://school.test/a@b/c"},
      {"http://school.test/study/course/detail/3011", "http://school.test/study/course/detail/3011"},
      {"http://school.test?pwd=x", "http://school.test"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlForLog(c.url), c.logged) << c.url;
}

// xdg-open is replaced by a script that writes each argument it gets as
// "<ARG>" on a line of its own.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = std::getenv("PATH");
    WriteBytes(bin_.File("xdg-open"),
               "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done >> '" + log_.File("opened") + "'\n");
    std::filesystem::permissions(bin_.File("xdg-open"), std::filesystem::perms::owner_all);
    setenv("PATH", (bin_.path().string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  // The lines the openers wrote, sorted (openers started together may write
  // in any order), once they are the expected ones or the openers had ample
  // time to write them.
  std::vector<std::string> Opened(std::vector<std::string> expected) {
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
      lines.clear();
      std::istringstream log(ReadBytes(log_.File("opened")));
      for (std::string line; std::getline(log, line);) lines.push_back(line);
      std::sort(lines.begin(), lines.end());
      if (lines == expected) break;
      usleep(50 * 1000);
    }
    return lines;
  }

  TempFolder bin_, log_;
  std::string savedPath_;
};

TEST_F(BrowserTest, WebAddressIsOneArgumentWithoutAShell) {
  const std::string url = "http://127.0.0.1:1/a b;touch '" + log_.File("ran") + "' $(id) `id` \"q\"";
  ASSERT_TRUE(OpenInBrowser(url));
  EXPECT_EQ(Opened({"<" + url + ">"}), std::vector<std::string>{"<" + url + ">"});
  EXPECT_FALSE(std::filesystem::exists(log_.File("ran")));
}

TEST_F(BrowserTest, OpensWebAddressesInAnyCaseAndNothingElse) {
  std::vector<std::string> expected;
  for (const AddressCase& c : kAddresses) {
    EXPECT_EQ(OpenInBrowser(c.text), c.web) << '"' << c.text << '"';
    if (c.web) expected.push_back("<" + std::string(c.text) + ">");
  }
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Opened(expected), sorted);
}

TEST_F(BrowserTest, NoOpenerNoPage) {
  setenv("PATH", log_.path().c_str(), 1);  // a folder without xdg-open
  EXPECT_FALSE(OpenInBrowser("https://school.test/"));
}

TEST_F(BrowserTest, OpensAbsoluteFoldersAsOneArgumentAndNothingElse) {
  const std::string folder = log_.path().string() + "/state home/orvik-player;touch '" + log_.File("ran") + "' $(id)";
  EXPECT_TRUE(OpenFolder(folder));
  for (const char* refused : {"", "-x", "--help", "orvik-player", "./orvik-player", "http://school.test/"})
    EXPECT_FALSE(OpenFolder(refused)) << '"' << refused << '"';
  EXPECT_EQ(Opened({"<" + folder + ">"}), std::vector<std::string>{"<" + folder + ">"});
  EXPECT_FALSE(std::filesystem::exists(log_.File("ran")));

  setenv("PATH", log_.path().c_str(), 1);  // a folder without xdg-open
  EXPECT_FALSE(OpenFolder(log_.path().string()));
}

}  // namespace
