// The dialogs of the main window and the login notice: each loads its skin
// and closes on "guanbi"; the about and version dialogs tell the build's
// version, and the about dialog's "rizhi" opens the log's folder or says
// that it cannot.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log.h"
#include "dialogs/about_dialog.h"
#include "dialogs/other_login_panel.h"
#include "dialogs/version_dialog.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/message_box.h"
#include "ui/runtime/ui_thread.h"
#include "window/skin_assert.h"

namespace {

TEST(Dialogs, EachLoadsItsSkinAndClosesOnGuanbi) {
  CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
  std::string reported;
  SetSkinAssertionHook([&](const std::string& unit, unsigned) { reported += unit + " "; });
  const std::unique_ptr<SkinnedDialog> dialogs[] = {std::make_unique<CGuanyuPanel>(), std::make_unique<CBanbenPanel>(),
                                                    std::make_unique<COtherLoginPanel>()};
  for (const auto& dialog : dialogs) {
    PostToUi(UiGuard::Always(), [&] { ClickControl(dialog->GetHWND(), "guanbi"); });
    EXPECT_EQ(dialog->ShowModalOver(nullptr), 1u);
    EXPECT_FALSE(IsWindow(dialog->GetHWND()));
  }
  SetSkinAssertionHook(nullptr);
  EXPECT_EQ(reported, "");
}

TEST(Dialogs, AboutAndVersionTellTheVersionTheBuildNames) {
  CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
  const struct {
    std::unique_ptr<SkinnedDialog> dialog;
    std::string text;
  } cases[] = {
      {std::make_unique<CGuanyuPanel>(), "版本 " ORVIK_VERSION},
      {std::make_unique<CBanbenPanel>(), "学习客户端 版本 " ORVIK_VERSION},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.dialog->CreateDialogWindow(nullptr), nullptr);
    CControlUI* label = c.dialog->PaintManager().FindControl("banbenhao");
    ASSERT_NE(label, nullptr) << c.text;
    EXPECT_EQ(label->GetText(), c.text);
    ::DestroyWindow(c.dialog->GetHWND());
  }
}

// xdg-open is replaced by a script that writes the argument it gets as a
// line; the log's folder lies in a folder of the test's.
class AboutLogFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    savedPath_ = std::getenv("PATH");
    // Counts only where no line of this program fixed the log's place before.
    setenv("XDG_STATE_HOME", (state_.path() / "state").c_str(), 1);
    WriteBytes(bin_.File("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + bin_.File("opened") + "'\n");
    std::filesystem::permissions(bin_.File("xdg-open"), std::filesystem::perms::owner_all);
    setenv("PATH", (bin_.path().string() + ":" + savedPath_).c_str(), 1);
    SetMessageBoxHook([this](const std::string& text, const std::string&) { notices_ += text + "|"; });
    ASSERT_NE(about_.CreateDialogWindow(nullptr), nullptr);
    about_.ShowWindow();
  }
  void TearDown() override {
    ::DestroyWindow(about_.GetHWND());
    SetMessageBoxHook({});
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("XDG_STATE_HOME");
  }

  TempFolder state_, bin_, empty_;
  std::string savedPath_;
  std::string notices_;
  CGuanyuPanel about_;
};

TEST_F(AboutLogFolderTest, RizhiOpensTheLogFolderMadePrivateWhenMissing) {
  const std::string folder = LogFolder();
  ClickControl(about_.GetHWND(), "rizhi");
  ASSERT_TRUE(PumpUntil([&] { return ReadBytes(bin_.File("opened")) == folder + "\n"; }))
      << ReadBytes(bin_.File("opened"));
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(notices_, "");
  EXPECT_TRUE(IsWindow(about_.GetHWND()));  // the dialog stays open
}

TEST_F(AboutLogFolderTest, WithoutAnOpenerANoticeNamesTheFolder) {
  setenv("PATH", empty_.path().c_str(), 1);
  ClickControl(about_.GetHWND(), "rizhi");
  ASSERT_TRUE(PumpUntil([&] { return !notices_.empty(); }));
  EXPECT_EQ(notices_, "无法打开日志文件夹，请手动打开：\n" + LogFolder() + "|");
  EXPECT_TRUE(IsWindow(about_.GetHWND()));
}

}  // namespace
