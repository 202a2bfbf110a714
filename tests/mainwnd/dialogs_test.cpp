// The dialogs of the main window and the login notice: each loads its skin
// and closes on "guanbi".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/about_dialog.h"
#include "dialogs/other_login_panel.h"
#include "dialogs/version_dialog.h"
#include "tests/support/click_control.h"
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

}  // namespace
