// The dialogs of the main window and the login notice: each loads its skin
// and closes on "guanbi"; the browser opener passes a web address as one
// argument, never through a shell, and opens nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "window/skin_assert.h"
#include "dialogs/banben_panel.h"
#include "dialogs/browser.h"
#include "dialogs/guanyu_panel.h"
#include "login/other_login_panel.h"
#include "tests/net/test_service.h"
#include "tests/support/click_control.h"
#include "ui/runtime/threads.h"

namespace {

TEST(Dialogs, EachLoadsItsSkinAndClosesOnGuanbi) {
  CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
  std::string reported;
  SetSkinAssertionHook([&](const std::string& unit, unsigned) { reported += unit + " "; });
  const std::unique_ptr<SkinnedDialog> dialogs[] = {std::make_unique<CGuanyuPanel>(), std::make_unique<CBanbenPanel>(),
                                                    std::make_unique<COtherLoginPanel>()};
  for (const auto& dialog : dialogs) {
    PostToUiThread([&] { ClickControl(dialog->GetHWND(), "guanbi"); });
    EXPECT_EQ(dialog->ShowModalOver(nullptr), 1u);
    EXPECT_FALSE(IsWindow(dialog->GetHWND()));
  }
  SetSkinAssertionHook(nullptr);
  EXPECT_EQ(reported, "");
}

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

  // What the opener was given so far, once it has had time to write it.
  std::string Opened(const std::string& expected) {
    for (int i = 0; i < 600 && ReadBytes(log_.File("opened")) != expected; ++i) usleep(50 * 1000);
    return ReadBytes(log_.File("opened"));
  }

  TempFolder bin_, log_;
  std::string savedPath_;
};

TEST_F(BrowserTest, WebAddressIsOneArgumentWithoutAShell) {
  const std::string url = "http://127.0.0.1:1/a b;touch '" + log_.File("ran") + "' $(id) `id` \"q\"";
  ASSERT_TRUE(OpenInBrowser(url));
  EXPECT_EQ(Opened("<" + url + ">\n"), "<" + url + ">\n");
  EXPECT_FALSE(std::filesystem::exists(log_.File("ran")));
}

TEST_F(BrowserTest, AnythingButAWebAddressIsNotOpened) {
  for (const char* text : {"file:///etc/passwd", "--help", "/usr/bin/id", "javascript:alert(1)", "", "ftp://x/"}) {
    EXPECT_FALSE(OpenInBrowser(text)) << text;
  }
  ASSERT_TRUE(OpenInBrowser("https://example.org/"));  // written after any earlier one
  EXPECT_EQ(Opened("<https://example.org/>\n"), "<https://example.org/>\n");
}

}  // namespace
