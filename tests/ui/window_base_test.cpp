// The program's window families: confirm-or-cancel answers, popups closing on
// focus loss, panels ending the message loop, and skins that do not load.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/click_control.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"
#include "window/child_panel.h"
#include "window/close_buttons.h"
#include "window/popup_menu.h"
#include "window/skin_assert.h"
#include "window/skinned_dialog.h"

namespace {

// Runs dialogs, panels and popups in the message loop and checks what they answer, when they close
// and when they are deleted. Input for a modal or message loop is queued with PostToUi beforehand,
// because the call that runs the loop returns only when the window is gone. Dialogs live on the
// stack of their test, while panels and menus are created with new and report their deletion
// through a bool that the test owns.
class FixturePath : public ::testing::Test {
 protected:
  void SetUp() override { CPaintManagerUI::SetResourcePath(ORVIK_FIXTURES "window_base/"); }
};

class ConfirmDialog : public SkinnedDialog {
 public:
  ConfirmDialog() : SkinnedDialog("confirm.xml", "confirm", "ConfirmDialog") {}
  void Notify(TNotifyUI& msg) override { PostCloseAnswer(*this, msg, kConfirmOrCancel); }

 protected:
  const char* GetWindowClassName() const override { return "confirm"; }
};

class GuanbiDialog : public ConfirmDialog {
 public:
  void Notify(TNotifyUI& msg) override { CloseOnGuanbi(*this, msg); }
};

// Runs `dialog` modally over no owner and clicks `button` once it is up.
UINT AnswerOf(SkinnedDialog& dialog, const std::string& button) {
  // Queued before the modal call blocks, and the handle is read inside the task because the window
  // does not exist yet at this point.
  PostToUi(UiGuard::Always(), [&dialog, button] { ClickControl(dialog.GetHWND(), button); });
  return dialog.ShowModalOver(nullptr);
}

using WindowBaseTest = FixturePath;

TEST_F(WindowBaseTest, ConfirmOrCancelAnswersByButton) {
  const struct {
    const char* button;
    UINT answer;
  } cases[] = {{"queding", 1}, {"quxiao", 0}, {"guanbi", 0}};
  for (const auto& c : cases) {
    // A fresh dialog for each case, since answering destroys the window.
    ConfirmDialog dialog;
    EXPECT_EQ(AnswerOf(dialog, c.button), c.answer) << c.button;
    EXPECT_FALSE(::IsWindow(dialog.GetHWND())) << c.button;
  }
}

TEST_F(WindowBaseTest, CloseOnGuanbiClosesWithOneAndIgnoresOtherButtons) {
  GuanbiDialog dialog;
  PostToUi(UiGuard::Always(), [&dialog] {
    // This click is expected to be ignored, so the dialog is still up for the guanbi click. That
    // button gives 1 here but 0 through kConfirmOrCancel.
    ClickControl(dialog.GetHWND(), "queding");
    ClickControl(dialog.GetHWND(), "guanbi");
  });
  EXPECT_EQ(dialog.ShowModalOver(nullptr), 1u);
}

TEST_F(WindowBaseTest, ModalDialogDisablesItsOwnerWhileUp) {
  GuanbiDialog owner;
  ASSERT_NE(owner.CreateDialogWindow(nullptr), nullptr);
  owner.ShowWindow(true);
  ConfirmDialog dialog;
  // Starts as true so that the check below fails if the task never runs.
  bool ownerEnabledDuring = true;
  PostToUi(UiGuard::Always(), [&] {
    ownerEnabledDuring = ::IsWindowEnabled(owner.GetHWND()) != FALSE;
    ClickControl(dialog.GetHWND(), "queding");
  });
  EXPECT_EQ(dialog.ShowModalOver(owner.GetHWND()), 1u);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));
  ::DestroyWindow(owner.GetHWND());
}

// Reports its deletion through the pointer, so the test need not touch a freed panel; the bool
// must outlive it.
class TestPanel : public ChildPanel {
 public:
  explicit TestPanel(bool* deleted) : ChildPanel("panel.xml"), m_deleted(deleted) {}
  ~TestPanel() override { *m_deleted = true; }

 protected:
  const char* GetWindowClassName() const override { return "testpanel"; }

 private:
  bool* m_deleted;
};

TEST_F(WindowBaseTest, PanelIsPlacedHiddenAndItsDestructionEndsTheLoop) {
  GuanbiDialog main;
  ASSERT_NE(main.CreateDialogWindow(nullptr), nullptr);
  bool deleted = false;
  // Not deleted by the test: destroying the main window is expected to take the panel with it.
  auto* panel = new TestPanel(&deleted);
  HWND hPanel = panel->CreatePanel(main.GetHWND(), 100, 38);
  ASSERT_NE(hPanel, nullptr);
  EXPECT_EQ(::GetParent(hPanel), main.GetHWND());
  EXPECT_FALSE(::IsWindowVisible(hPanel));
  RECT rc;
  ::GetWindowRect(hPanel, &rc);
  // The panel was placed in client coordinates, but GetWindowRect answers in screen coordinates,
  // so the expected corner is converted first.
  POINT origin{100, 38};
  ::ClientToScreen(main.GetHWND(), &origin);
  EXPECT_EQ(rc.left, origin.x);
  EXPECT_EQ(rc.top, origin.y);
  EXPECT_EQ(rc.Width(), 200);  // the skin's size

  PostToUi(UiGuard::Always(), [&main] { ::DestroyWindow(main.GetHWND()); });
  UiRuntime::RunMessageLoop();  // returns only through the quit message
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(::IsWindow(hPanel));
}

class TestMenu : public PopupMenu {
 public:
  explicit TestMenu(bool* deleted) : PopupMenu("menu.xml"), m_deleted(deleted) {}
  ~TestMenu() override { *m_deleted = true; }

 protected:
  const char* GetWindowClassName() const override { return "testmenu"; }

 private:
  bool* m_deleted;
};

// The limit is 500 rounds of pending messages, not a time. `done` is called repeatedly and once
// more after the last round, so it must have no side effects.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) UiRuntime::ProcessPendingMessages();
  return done();
}

TEST_F(WindowBaseTest, PopupClosesAndDeletesItselfWhenAnotherWindowGetsTheFocus) {
  GuanbiDialog owner;
  ASSERT_NE(owner.CreateDialogWindow(nullptr), nullptr);
  owner.ShowWindow(true);
  bool deleted = false;
  auto* menu = new TestMenu(&deleted);
  HWND hMenu = menu->Popup(owner.GetHWND(), "MenuWnd", POINT{10, 20});
  ASSERT_NE(hMenu, nullptr);
  RECT rc;
  ::GetWindowRect(hMenu, &rc);
  POINT at{10, 20};
  ::ClientToScreen(owner.GetHWND(), &at);
  EXPECT_EQ(rc.left, at.x);
  EXPECT_EQ(rc.top, at.y);
  // The menu must hold the focus first, otherwise SetFocus on the owner would take nothing away
  // from it.
  ASSERT_TRUE(WaitFor([&] { return ::GetFocus() == hMenu; }));

  ::SetFocus(owner.GetHWND());
  EXPECT_TRUE(WaitFor([&] { return deleted; }));
  EXPECT_FALSE(::IsWindow(hMenu));
  ::DestroyWindow(owner.GetHWND());
}

TEST_F(WindowBaseTest, ArrowsHomeAndEndMoveAlongAPopupsEntries) {
  bool deleted = false;
  auto* menu = new TestMenu(&deleted);
  const HWND hMenu = menu->Popup(nullptr, "MenuWnd", POINT{10, 20});
  ASSERT_NE(hMenu, nullptr);
  // One sequence, not separate cases: each key starts from the entry the previous one reached. Up
  // from item0 wraps to item2, and Down from item2 wraps to item0.
  const struct {
    WPARAM key;
    const char* focused;
  } cases[] = {{VK_DOWN, "item0"}, {VK_DOWN, "item1"}, {VK_UP, "item0"},  {VK_UP, "item2"},
               {VK_HOME, "item0"}, {VK_END, "item2"},  {VK_DOWN, "item0"}};
  for (const auto& c : cases) {
    ::SendMessage(hMenu, WM_KEYDOWN, c.key, 0);
    const CControlUI* focus = menu->PaintManager().GetFocus();
    EXPECT_EQ(focus != nullptr ? focus->GetName() : "", c.focused) << c.key;
  }
  ::DestroyWindow(hMenu);
  // The menu writes to a local bool when it is deleted, so the test waits for that before
  // returning.
  EXPECT_TRUE(WaitFor([&] { return deleted; }));
}

class BrokenDialog : public SkinnedDialog {
 public:
  BrokenDialog() : SkinnedDialog("missing.xml", "broken", "BrokenDialog") {}

 protected:
  const char* GetWindowClassName() const override { return "broken"; }
};

TEST_F(WindowBaseTest, SkinThatDoesNotLoadIsReportedWithUnitAndLineAndTheWindowGoesOn) {
  std::string unit;
  unsigned line = 0;
  SetSkinAssertionHook([&](const std::string& u, unsigned l) {
    unit = u;
    line = l;
  });
  BrokenDialog dialog;
  HWND hWnd = dialog.CreateDialogWindow(nullptr);
  // The hook holds references to `unit` and `line`, so it is replaced before they go out of scope.
  SetSkinAssertionHook({});
  EXPECT_NE(hWnd, nullptr);
  EXPECT_EQ(unit, "BrokenDialog");
  EXPECT_GT(line, 0u);
  EXPECT_EQ(dialog.PaintManager().GetRoot(), nullptr);
  ::DestroyWindow(hWnd);
}

}  // namespace
