// Notifications from mouse input and from code: clicks, selection, sliders,
// the edit box, window start-up, and controls removed while they notify.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/window.h"
#include "ui/skin/controls.h"

namespace {

// Feeds window messages to a paint manager holding a skin built from text, and checks which
// notifications come out, from which control and in what order. The recorder stores a note before
// it runs the optional handler, so notes caused by the handler follow the one that triggered it.
// The fixture turns clicks into move, press and release messages at points taken from the last
// layout, so a skin must be built and laid out first. Postponed work runs when pending messages
// are processed, which also happens after each test. The edit test opens a window of its own,
// because it needs a native widget.
struct Recorder final : INotifyUI {
  struct Note {
    std::string type;
    // Kept only to compare addresses: a handler may have removed the sender since, so tests must
    // not follow this pointer.
    CControlUI* sender;
    POINT pt;
  };
  std::vector<Note> notes;
  std::function<void(TNotifyUI&)> onNotify;

  void Notify(TNotifyUI& msg) override {
    notes.push_back({msg.sType, msg.pSender, msg.ptMouse});
    if (onNotify) onNotify(msg);
  }
  std::vector<std::string> Types() const {
    std::vector<std::string> types;
    for (const Note& n : notes) types.push_back(n.type);
    return types;
  }
};

using Types = std::vector<std::string>;

class NotifyTest : public ::testing::Test {
 protected:
  // Runs while the manager and the recorder still exist, so work queued by a test is finished
  // before either goes away.
  void TearDown() override { UiRuntime::ProcessPendingMessages(); }

  // Parses the skin and attaches it, then gives the window a size and lays it out at once, so that
  // positions are valid when a test asks for them. The recorder is added after attaching. A parse
  // error ends only this helper, with the builder's message in the report.
  void Build(const char* xml, int w = 300, int h = 100) {
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(xml, nullptr, &pm);
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    pm.AttachDialog(root);
    pm.AddNotifier(&rec);
    Send(WM_SIZE, 0, MakeLParam(w, h));
    pm.UpdateLayout();
  }
  // Drops both the result and the manager's answer on whether it handled the message; tests look
  // at the effects instead.
  void Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    pm.MessageHandler(msg, wParam, lParam, result);
  }
  // Moves the mouse to the point first, so the press is preceded by a move as with a real mouse.
  void Press(POINT pt) {
    Send(WM_MOUSEMOVE, 0, MakeLParam(pt.x, pt.y));
    Send(WM_LBUTTONDOWN, 0, MakeLParam(pt.x, pt.y));
  }
  // Also moves first, with the button still down. A release away from the press is therefore a
  // drag to that point: a pressed slider follows it before the button goes up.
  void Release(POINT pt) {
    Send(WM_MOUSEMOVE, 0, MakeLParam(pt.x, pt.y));
    Send(WM_LBUTTONUP, 0, MakeLParam(pt.x, pt.y));
  }
  void Click(POINT pt) {
    Press(pt);
    Release(pt);
  }
  // Rounds down to whole pixels and is only as fresh as the last layout. In the 300x100 window, a
  // button at 0..50 gives {25, 50}.
  POINT Center(const char* name) {
    CControlUI* c = pm.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    const RECT& rc = c->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  template <class T>
  T* Get(const char* name) {
    // The cast is unchecked: the caller must name a control that really is a T.
    return static_cast<T*>(pm.FindControl(name));
  }

  // Declared before the manager, so it is destroyed after it; the manager holds a pointer to it as
  // notifier.
  Recorder rec;
  CPaintManagerUI pm;
};

// In a window 300 wide, b takes x 0..50, o 50..100, c 100..150 and off 150..200. The hidden button
// takes no room, so rest stretches over 200..300.
constexpr const char* kButtons = R"(<HorizontalLayout>
    <Button name="b" width="50"/><Option name="o" width="50"/><CheckBox name="c" width="50"/>
    <Button name="off" width="50" enabled="false"/><Button name="hidden" width="50" visible="false"/>
    <Control name="rest"/></HorizontalLayout>)";

TEST_F(NotifyTest, ClickCarriesTheSenderAndThePoint) {
  Build(kButtons);
  const POINT at = Center("b");
  Click(at);
  ASSERT_EQ(rec.Types(), Types{"click"});
  EXPECT_EQ(rec.notes[0].sender, pm.FindControl("b"));
  EXPECT_EQ(rec.notes[0].pt, at);
}

TEST_F(NotifyTest, OnlyAPressAndReleaseInsideTheSameControlClicks) {
  Build(kButtons);
  // The points are computed here, so the skin has to be built and laid out before this table.
  const struct {
    const char* what;
    POINT down;
    POINT up;
  } cases[] = {{"press outside, release inside", {Center("rest")}, {Center("b")}},
               {"press inside, release outside", {Center("b")}, {Center("rest")}},
               {"press inside, release on another button", {Center("b")}, {Center("o")}}};
  for (const auto& c : cases) {
    rec.notes.clear();
    Press(c.down);
    Release(c.up);
    EXPECT_TRUE(rec.notes.empty()) << c.what;
  }
  // Leaving while pressed and coming back still clicks.
  Press(Center("b"));
  // x is 250, well outside b, while the button is still down: the press stays with b although the
  // mouse has left it.
  Send(WM_MOUSEMOVE, 0, MakeLParam(Center("rest").x, 10));
  Release(Center("b"));
  EXPECT_EQ(rec.Types(), Types{"click"});
}

TEST_F(NotifyTest, DisabledAndHiddenControlsGetNoInput) {
  Build(kButtons);
  Click(Center("off"));
  Click({225, 50});  // where the hidden button would be: the stretching control
  EXPECT_TRUE(rec.notes.empty());
  EXPECT_EQ(pm.FindControl(POINT{225, 50}), pm.FindControl("rest"));
  // Disabled or hidden between press and release.
  for (bool hide : {false, true}) {
    CControlUI* b = pm.FindControl("b");
    Press(Center("b"));
    // The first pass disables the pressed button, the second hides it; in both the release must
    // not complete the click.
    hide ? b->SetVisible(false) : b->SetEnabled(false);
    Release(Center("b"));
    // Restores both states whichever was changed, and the layout below puts the neighbours back
    // before the next pass asks for the centre of b.
    b->SetVisible(true);
    b->SetEnabled(true);
    pm.UpdateLayout();
  }
  EXPECT_TRUE(rec.notes.empty());
}

TEST_F(NotifyTest, OptionsAndCheckBoxesToggleOnClick) {
  Build(kButtons);
  for (const char* name : {"o", "c"}) {
    auto* option = Get<COptionUI>(name);
    // Without a group a second click unselects again, so each click changes the state and
    // notifies. The click itself is reported first.
    for (bool expected : {true, false}) {
      rec.notes.clear();
      Click(Center(name));
      EXPECT_EQ(rec.Types(), (Types{"click", "selectchanged"})) << name;
      EXPECT_EQ(rec.notes.back().sender, option);
      EXPECT_EQ(option->IsSelected(), expected) << name;
    }
  }
}

TEST_F(NotifyTest, SelectingFromCodeNotifiesEveryChange) {
  Build(kButtons);
  auto* check = Get<CCheckBoxUI>("c");
  check->SetCheck(true);
  // Sets the state it already has, so it adds no note: the three calls here yield two.
  check->SetCheck(true);
  check->Selected(false);
  EXPECT_EQ(rec.Types(), (Types{"selectchanged", "selectchanged"}));
  EXPECT_FALSE(check->GetCheck());
  // Before the control belongs to a window there is nobody to tell.
  COptionUI loose;
  loose.Selected(true);
  EXPECT_TRUE(loose.IsSelected());
  EXPECT_EQ(rec.notes.size(), 2u);
}

TEST_F(NotifyTest, OptionGroupKeepsOneSelected) {
  Build(R"(<HorizontalLayout><Option name="a" width="40" group="g" selected="true"/>
      <Option name="b" width="40" group="g"/><Option name="c" width="40" group="g"/>
      <Option name="x" width="40" group="other" selected="true"/></HorizontalLayout>)");
  auto* a = Get<COptionUI>("a");
  auto* b = Get<COptionUI>("b");
  Click(Center("b"));
  // After the click comes the option that loses the selection, then the one that gains it. A
  // handler that reacts to selectchanged must therefore look at the sender's state.
  ASSERT_EQ(rec.Types(), (Types{"click", "selectchanged", "selectchanged"}));
  EXPECT_EQ(rec.notes[1].sender, a);
  EXPECT_EQ(rec.notes[2].sender, b);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_TRUE(Get<COptionUI>("x")->IsSelected());
  rec.notes.clear();
  Click(Center("b"));  // a selected option stays selected
  EXPECT_EQ(rec.Types(), Types{"click"});
  EXPECT_TRUE(b->IsSelected());
  rec.notes.clear();
  Get<COptionUI>("c")->Selected(true);  // from code too
  // The same pair as for a mouse change, b losing and c gaining, but without a click in front.
  EXPECT_EQ(rec.Types(), (Types{"selectchanged", "selectchanged"}));
  EXPECT_FALSE(b->IsSelected());
  // A removed option leaves its group.
  static_cast<CContainerUI*>(pm.GetRoot())->Remove(b);
  // Of a, b and c, the group still lists a and c.
  EXPECT_EQ(pm.GetOptionGroup("g")->size(), 2u);
}

TEST_F(NotifyTest, SliderReportsTheValueUnderTheMouseOnRelease) {
  Build(R"(<HorizontalLayout><Slider name="s" width="110" thumbsize="10,10" min="0" max="100"/>
      <Control/></HorizontalLayout>)");
  auto* slider = Get<CSliderUI>("s");
  // The thumb is 10 wide on a slider of 110, which leaves 100 pixels of travel for the range
  // 0..100. The thumb is centred on the mouse, so x 55 gives 55 - 5 = 50, and x 25 below gives 20.
  Press({55, 50});
  EXPECT_EQ(slider->GetValue(), 50);
  Send(WM_MOUSEMOVE, 0, MakeLParam(25, 50));
  EXPECT_EQ(slider->GetValue(), 20);
  // The value follows the mouse during the drag, but the notification waits for the release.
  EXPECT_TRUE(rec.notes.empty());
  Release({250, 50});  // far outside: the value stays at the maximum
  EXPECT_EQ(rec.Types(), Types{"valuechanged"});
  EXPECT_EQ(rec.notes[0].sender, slider);
  EXPECT_EQ(slider->GetValue(), 100);
  rec.notes.clear();
  // Half a thumb left of the lowest position: 0 - 5 is held at the minimum, 0.
  Click({0, 50});
  EXPECT_EQ(slider->GetValue(), 0);
  slider->SetEnabled(false);
  Click({55, 50});
  EXPECT_EQ(slider->GetValue(), 0);
  // Still the single note of the click at 0; the disabled slider neither moved nor notified.
  EXPECT_EQ(rec.Types(), Types{"valuechanged"});
}

TEST_F(NotifyTest, WindowInitArrivesOnceAfterTheFirstPaint) {
  Build(kButtons);
  QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 3; ++i) {
    const size_t before = rec.notes.size();
    QPainter painter(&image);
    // The message carries only the address of this request, so the request and its painter must
    // live until Send returns.
    PaintRequest request{&painter, RECT{0, 0, 300, 100}};
    Send(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0);
    EXPECT_EQ(rec.notes.size(), before);  // delivered after the paint, not during it
    // Ends painting before the queued notification is delivered, so no painter is active on the
    // image while handlers run.
    painter.end();
    UiRuntime::ProcessPendingMessages();
  }
  // Three paints and three rounds of pending messages, yet one note.
  ASSERT_EQ(rec.Types(), Types{"windowinit"});
  EXPECT_EQ(rec.notes[0].sender, pm.GetRoot());
}

TEST_F(NotifyTest, ClickHandlerMayRemoveTheRowOfItsSender) {
  Build(R"(<List name="list"/>)", 300, 200);
  auto* list = Get<CListUI>("list");
  for (int i = 0; i < 3; ++i) {
    // Each row is 40 high, with del at x 0..60 and pick at 60..120. The test never deletes what it
    // adds; the containers take care of that.
    auto* row = new CHorizontalLayoutUI;
    row->SetFixedHeight(40);
    auto* del = new CButtonUI;
    del->SetName("del");
    del->SetFixedWidth(60);
    row->Add(del);
    auto* pick = new CCheckBoxUI;
    pick->SetName("pick");
    pick->SetFixedWidth(60);
    row->Add(pick);
    list->Add(row);
  }
  pm.UpdateLayout();
  // Removes the whole row, and with it the button that is still in the middle of notifying. The
  // button must stay alive until its own click code has returned, so destruction has to be
  // postponed.
  rec.onNotify = [list](TNotifyUI& msg) {
    if (msg.sType == "click") list->Remove(msg.pSender->GetParent());
  };
  // Several rows use the same name, so the address is kept to tell this button from the ones that
  // remain.
  CControlUI* firstDel = pm.FindControl("del");
  Click(Center("del"));
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_NE(pm.FindControl("del"), firstDel);  // forgotten at once
  // A check box removed by its own click does not go on to notify.
  rec.notes.clear();
  pm.UpdateLayout();
  // Hits pick in the row that is now first. The toggle test shows selectchanged following a click;
  // here the removal during the click stops it.
  Click({90, 20});
  EXPECT_EQ(rec.Types(), Types{"click"});
  EXPECT_EQ(list->GetCount(), 1);
  // Everything in one go.
  rec.onNotify = [list](TNotifyUI&) { list->RemoveAll(); };
  pm.UpdateLayout();
  Click({30, 20});
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(pm.FindControl(POINT{30, 20}), list);
  // The control under the mouse has just been removed. Moving on and leaving the window must not
  // reach it through a remembered hover or press.
  Send(WM_MOUSEMOVE, 0, MakeLParam(40, 30));
  Send(WM_MOUSELEAVE, 0, 0);
  UiRuntime::ProcessPendingMessages();  // the rows are destroyed now
}

TEST_F(NotifyTest, NamesOfRemovedControlsAreForgotten) {
  Build(R"(<VerticalLayout><HorizontalLayout name="row"><Label name="inner"/></HorizontalLayout>
      <Label name="keep"/></VerticalLayout>)");
  auto* root = static_cast<CContainerUI*>(pm.GetRoot());
  // Removing the row must also drop the names of the controls nested in it, not just its own.
  root->Remove(pm.FindControl("row"));
  EXPECT_EQ(pm.FindControl("row"), nullptr);
  EXPECT_EQ(pm.FindControl("inner"), nullptr);
  EXPECT_NE(pm.FindControl("keep"), nullptr);
  auto* again = new CLabelUI;
  again->SetName("inner");
  root->Add(again);
  EXPECT_EQ(pm.FindControl("inner"), again);
  // Renaming a control already in the window moves its entry: the old name finds nothing, the new
  // one finds it.
  again->SetName("renamed");
  EXPECT_EQ(pm.FindControl("inner"), nullptr);
  EXPECT_EQ(pm.FindControl("renamed"), again);
}

TEST_F(NotifyTest, WheelScrollsTheNearestScrollingContainer) {
  Build(R"(<VerticalLayout><List name="outer" height="100"><List name="inner" height="60" vscrollbar="false">
      <Control height="40"/><Control height="40"/></List><Control height="200"/></List></VerticalLayout>)",
        300, 100);
  auto* outer = Get<CListUI>("outer");
  // The wheel step is a signed 16-bit number in the high word. Going through uint16_t turns -120
  // into 0xFF88 before the shift, so no sign bits spill above the word.
  const WPARAM down = static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16;
  Send(WM_MOUSEWHEEL, down, MakeLParam(20, 20));  // over the inner list, which cannot scroll
  // One wheel step moves the outer list by 60. Its content is 60 + 200 = 260 high in a view of
  // 100, so there is room for it.
  EXPECT_EQ(outer->GetScrollPos(), 60);
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, MakeLParam(20, 20));
  EXPECT_EQ(outer->GetScrollPos(), 0);
}

TEST_F(NotifyTest, ScrollBarTrackPagesAndThumbDrags) {
  Build(R"(<List name="list"><Control height="100"/><Control height="100"/><Control height="100"/>
      <Control height="100"/></List>)",
        100, 100);
  auto* list = Get<CListUI>("list");
  ASSERT_EQ(list->GetScrollRange(), 300);
  // The thumb is at 0..25 now, so y 90 is below it, and a click there moves on by one view height,
  // 100.
  Click({96, 90});  // the track below the thumb
  EXPECT_EQ(list->GetScrollPos(), 100);
  Press({96, 35});  // the thumb (25 high, at 25..50)
  // Content of 400 in a view of 100 gives a thumb of 25 and 75 pixels of travel for a range of
  // 300. Dragging 50 pixels scrolls by 50 * 300 / 75 = 200, from 100 to 300.
  Send(WM_MOUSEMOVE, 0, MakeLParam(96, 85));
  EXPECT_EQ(list->GetScrollPos(), 300);
  Release({96, 85});
  Send(WM_MOUSEMOVE, 0, MakeLParam(96, 10));
  EXPECT_EQ(list->GetScrollPos(), 300);  // released: no more dragging
}

// A plain window showing a skin given as text.
class SkinWindow : public CWindowWnd {
 public:
  // Keeps the text, because the skin is built only later, when Create brings WM_CREATE.
  explicit SkinWindow(std::string xml) : m_xml(std::move(xml)) {}
  CPaintManagerUI pm;

 protected:
  const char* GetWindowClassName() const override { return "skintest"; }
  // Builds the skin while the window is being created. Later messages go to the paint manager
  // first, and only those it does not handle reach the base class.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CREATE) {
      // Ties the manager to its window before controls are attached, since an edit needs that
      // window to host its line edit.
      pm.Init(GetHWND());
      CDialogBuilder builder;
      pm.AttachDialog(builder.CreateFromText(m_xml, nullptr, &pm));
      return 0;
    }
    LRESULT result = 0;
    if (pm.MessageHandler(msg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
  }

 private:
  std::string m_xml;
};

TEST_F(NotifyTest, EditHostsALineEditThatReportsFocusAndReturn) {
  SkinWindow window(R"(<VerticalLayout><HorizontalLayout name="box" height="30">
      <Edit name="e" textpadding="4,2,4,2" password="true" maxchar="6" text="abc"/></HorizontalLayout>
      <Control/></VerticalLayout>)");
  ASSERT_NE(window.Create(nullptr, "edit", WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 100), nullptr);
  window.pm.AddNotifier(&rec);
  window.pm.UpdateLayout();
  auto* edit = static_cast<CEditUI*>(window.pm.FindControl("e"));
  QWidget* host = NativeWidgetOf(window.GetHWND());
  ASSERT_NE(host, nullptr);
  // Becomes null by itself when the widget is deleted, which the end of the test relies on.
  QPointer<QLineEdit> line = host->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  // The box is 200x30; the padding of 4 and 2 on each side leaves 192x26 at 4,2.
  EXPECT_EQ(line->geometry(), QRect(4, 2, 192, 26));
  // The window is never shown, so this asks whether the line edit would be visible if its host
  // were.
  EXPECT_TRUE(line->isVisibleTo(host));
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  EXPECT_EQ(line->maxLength(), 6);
  EXPECT_EQ(line->text(), "abc");

  // Sent straight to the line edit, so the test does not depend on the desktop giving the window
  // the focus.
  QFocusEvent focusIn(QEvent::FocusIn);
  QCoreApplication::sendEvent(line, &focusIn);
  ASSERT_EQ(rec.Types(), Types{"setfocus"});
  EXPECT_EQ(rec.notes[0].sender, edit);
  EXPECT_EQ(window.pm.GetFocus(), edit);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
  QCoreApplication::sendEvent(line, &key);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(line, &enter);
  EXPECT_EQ(rec.Types(), (Types{"setfocus", "textchanged", "return"}));
  EXPECT_EQ(edit->GetText(), "abcd");
  edit->SetText("xyz");
  EXPECT_EQ(line->text(), "xyz");

  // Hides the parent, not the edit: the native widget is not painted by the skin, so it has to
  // follow its ancestors' visibility.
  window.pm.FindControl("box")->SetVisible(false);
  EXPECT_FALSE(line->isVisibleTo(host));
  window.pm.FindControl("box")->SetVisible(true);
  EXPECT_TRUE(line->isVisibleTo(host));

  static_cast<CContainerUI*>(window.pm.FindControl("box"))->RemoveAll();
  // Hidden at once on removal, though the widget itself is deleted only further down.
  EXPECT_FALSE(line->isVisibleTo(host));
  UiRuntime::ProcessPendingMessages();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // no event loop runs here
  EXPECT_TRUE(line.isNull());
  DestroyWindow(window.GetHWND());
}

}  // namespace
