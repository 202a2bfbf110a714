// What a screen reader sees of a skinned window: the controls that mean
// something, with their roles, names, states and values, in skin order, and
// nothing of a control that is gone.
#include "ui/skin/accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "ui/base/window_impl_base.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"

namespace {

class ReadersWindow : public WindowImplBase {
 public:
  // The names of the clicked controls in order of arrival. They let a test see that an action of
  // the accessible interface reaches the window as an ordinary click.
  std::vector<std::string> clicks;
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == DUI_MSGTYPE_CLICK) clicks.push_back(msg.pSender->GetName());
  }

 protected:
  const char* GetWindowClassName() const override { return "readers"; }
  std::string GetSkinFolder() override { return ORVIK_FIXTURES "accessible/"; }
  std::string GetSkinFile() override { return "readers.xml"; }
};

// A role and name pair, so that a whole level of the tree can be compared at once. The stream
// operator lets a failing comparison print readable pairs.
struct Seen {
  QAccessible::Role role;
  QString name;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.role << " \"" << seen.name.toStdString() << "\"";
  }
};

std::vector<Seen> ChildrenOf(QAccessibleInterface* face) {
  std::vector<Seen> seen;
  for (int i = 0; i < face->childCount(); ++i)
    seen.push_back({face->child(i)->role(), face->child(i)->text(QAccessible::Name)});
  return seen;
}

class AccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an owner this is an ordinary top-level window; a derived fixture that has set
    // `owner_` beforehand gets an owned popup instead.
    ASSERT_NE(window_.Create(owner_, "readers", owner_ != nullptr ? WS_POPUP : WS_OVERLAPPEDWINDOW, 0), nullptr);
    window_.ShowWindow();
    // Handles what creating and showing the window left in the queue, before a test looks at it.
    UiRuntime::ProcessPendingMessages();
  }
  void TearDown() override {
    // The native window goes while `window_` still exists; as a member it is destroyed only after
    // TearDown.
    DestroyWindow(window_.GetHWND());
    UiRuntime::ProcessPendingMessages();
  }

  QAccessibleInterface* Window() { return QAccessible::queryAccessibleInterface(NativeWidgetOf(window_.GetHWND())); }
  CControlUI* Control(const char* name) { return window_.PaintManager().FindControl(name); }
  // The interface of the window's child whose name is `name`.
  QAccessibleInterface* Child(const QString& name) {
    // Looks at direct children only, not inside list rows, and takes the first match. The tests
    // use the result without a null check, so a name passed in must exist in the skin.
    for (int i = 0; i < Window()->childCount(); ++i) {
      if (Window()->child(i)->text(QAccessible::Name) == name) return Window()->child(i);
    }
    return nullptr;
  }

  HWND owner_ = nullptr;
  ReadersWindow window_;
};

TEST_F(AccessibleTest, TheWindowHoldsTheMeaningfulControlsInSkinOrder) {
  QAccessibleInterface* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "readers");  // its window title
  // No layout, empty label, hidden button or bare control; names from the
  // accessible name, the text, else the tooltip; the text box is Qt's own.
  const std::vector<Seen> expected = {
      {QAccessible::StaticText, "关于我们"}, {QAccessible::PushButton, "关闭"}, {QAccessible::StaticText, "下载完成"},
      {QAccessible::EditableText, "账号"},   {QAccessible::PushButton, "播放"}, {QAccessible::MenuItem, "2.0X"},
      {QAccessible::PageTab, "我的课程"},    {QAccessible::CheckBox, "全选"},   {QAccessible::PushButton, "删除"},
      {QAccessible::ProgressBar, ""},        {QAccessible::List, ""},
  };
  // Comparing the whole list also proves the absences: a layout or hidden button showing up would
  // change it.
  EXPECT_EQ(ChildrenOf(window), expected);

  // The list is the last of the eleven children, index 10; the progress bar before it is index 9.
  // The tests below use these numbers directly, so a control added to the skin shifts them.
  QAccessibleInterface* list = window->child(static_cast<int>(expected.size()) - 1);
  // A row without a name of its own reads its texts as one sentence.
  ASSERT_EQ(ChildrenOf(list), (std::vector<Seen>{{QAccessible::ListItem, "1.1 会计概述，已下载"},
                                                 {QAccessible::ListItem, "会计·精讲班，王老师"}}));
  QAccessibleInterface* row = list->child(0);
  // The row's name joins "1.1 会计概述" and "已下载" with a comma, but "已下载" is not offered as a child of
  // its own.
  EXPECT_EQ(ChildrenOf(row),
            (std::vector<Seen>{{QAccessible::CheckBox, "选中"}, {QAccessible::StaticText, "1.1 会计概述"}}));

  // Every child knows its parent and its place, down to the row's check box.
  for (QAccessibleInterface* parent : {window, list, row}) {
    // Checks both directions, since a screen reader walks up through parent() and sideways through
    // indexOfChild().
    for (int i = 0; i < parent->childCount(); ++i) {
      EXPECT_EQ(parent->child(i)->parent(), parent) << i;
      EXPECT_EQ(parent->indexOfChild(parent->child(i)), i);
    }
  }
}

TEST_F(AccessibleTest, StatesValuesBoundsAndActions) {
  EXPECT_TRUE(Child("我的课程")->state().selected);
  EXPECT_FALSE(Child("我的课程")->state().checkable);
  EXPECT_TRUE(Child("删除")->state().disabled);
  // A disabled button cannot take the focus, and neither can a plain label, whereas the enabled
  // play button below can.
  EXPECT_FALSE(Child("删除")->state().focusable);
  EXPECT_FALSE(Child("下载完成")->state().focusable);

  QAccessibleInterface* check = Child("全选");
  EXPECT_TRUE(check->state().checkable);
  EXPECT_FALSE(check->state().checked);
  // Toggling through the interface changes the state and also sends a click, which is why "check"
  // comes first in the clicks compared below.
  check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(check->state().checked);

  QAccessibleInterface* play = Child("播放");
  EXPECT_TRUE(play->state().focusable);
  EXPECT_FALSE(play->state().focused);
  // The focus is set on the control itself, not through the interface. Both the child's state and
  // the window's focusChild() have to follow.
  Control("play")->SetFocus();
  EXPECT_TRUE(play->state().focused);
  EXPECT_EQ(Window()->focusChild(), play);
  play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(window_.clicks, (std::vector<std::string>{"check", "play"}));

  // Fetched by index because the bar and the list both have an empty name.
  QAccessibleInterface* bar = Window()->child(9);
  ASSERT_NE(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 30);
  EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);

  // Bounds on the screen, where the window shows the control.
  const RECT& pos = Control("play")->GetPos();
  // GetPos() counts from the window's corner, while the interface reports screen positions. With
  // the window at x 100, a control at left 20 is expected at 120.
  const QPoint origin = NativeWidgetOf(window_.GetHWND())->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(play->rect(), QRect(origin + QPoint(pos.left, pos.top), QSize(pos.Width(), pos.Height())));
  // The reverse way: the screen point at the button's centre has to lead back to the same
  // interface.
  EXPECT_EQ(Window()->childAt(play->rect().center().x(), play->rect().center().y()), play);
}

TEST_F(AccessibleTest, AControlThatGoesTakesItsInterfaceAlong) {
  QAccessibleInterface* list = Window()->child(10);
  // Keeps the id instead of the pointer, which must not be used once the row is gone. Qt can be
  // asked for an id at any time and answers null when its interface no longer exists.
  const QAccessible::Id rowId = QAccessible::uniqueId(list->child(0));
  ASSERT_NE(QAccessible::accessibleInterface(rowId), nullptr);
  static_cast<CContainerUI*>(Control("rows"))->RemoveAt(0);
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(QAccessible::accessibleInterface(rowId), nullptr);
  // One of the two rows is left, and the list's own interface stays usable.
  EXPECT_EQ(list->childCount(), 1);
}

class OwnedAccessibleTest : public AccessibleTest {
 protected:
  void SetUp() override {
    ASSERT_NE(ownerWindow_.Create(nullptr, "owner", WS_OVERLAPPEDWINDOW, 0), nullptr);
    // Has to be set before the base SetUp, which reads `owner_` to choose the window style and the
    // owner.
    owner_ = ownerWindow_.GetHWND();
    AccessibleTest::SetUp();
  }
  void TearDown() override {
    // Takes down in the reverse order of SetUp: the owned window first, then its owner.
    AccessibleTest::TearDown();
    DestroyWindow(owner_);
  }
  ReadersWindow ownerWindow_;
};

TEST_F(OwnedAccessibleTest, AnOwnedWindowIsADialogThatReadsItsMessage) {
  EXPECT_EQ(Window()->role(), QAccessible::Dialog);
  // Unlike the top-level window, which is named by its title "readers", the dialog takes its first
  // text as the name and the next one as the description.
  EXPECT_EQ(Window()->text(QAccessible::Name), "关于我们");
  EXPECT_EQ(Window()->text(QAccessible::Description), "下载完成");
}

TEST_F(AccessibleTest, AChildWindowIsAPaneAmongItsParentsControls) {
  // A second window with the same skin, so its children come in the known order: index 1 is the
  // "关闭" button here too.
  ReadersWindow page;
  ASSERT_NE(page.Create(window_.GetHWND(), "page", WS_CHILD | WS_VISIBLE, 0), nullptr);
  UiRuntime::ProcessPendingMessages();
  QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(NativeWidgetOf(page.GetHWND()));
  EXPECT_EQ(pane->role(), QAccessible::Pane);
  EXPECT_EQ(pane->parent(), Window());
  // Only requires the pane to be among the children; its position is left open.
  EXPECT_GE(Window()->indexOfChild(pane), 0);
  EXPECT_EQ(pane->child(1)->text(QAccessible::Name), "关闭");
  // Destroyed here because `page` is local and goes before TearDown destroys the parent window.
  DestroyWindow(page.GetHWND());
}

}  // namespace
