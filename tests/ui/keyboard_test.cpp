// The keyboard in skinned windows: Tab order through controls and text
// boxes, Enter and Space on the focused control, the default and cancel
// buttons, and the focus ring that only keyboard focus shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/skin_canvas.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/window.h"
#include "ui/skin/controls.h"

namespace {

constexpr QRgb kAccent = 0xFFFF6200;
constexpr QRgb kBackground = 0xFF222429;

// A visible window showing a skin given as text, recording notifications as
// "type:sender".
class SkinWindow : public CWindowWnd, public INotifyUI {
 public:
  explicit SkinWindow(std::string xml) : m_xml(std::move(xml)) {}
  ~SkinWindow() override {
    if (IsWindow(GetHWND())) DestroyWindow(GetHWND());
  }
  CPaintManagerUI pm;
  std::vector<std::string> notes;

  void Notify(TNotifyUI& msg) override {
    if (msg.sType == DUI_MSGTYPE_CLICK || msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
      notes.push_back(msg.sType + ":" + msg.pSender->GetName());
    }
  }

 protected:
  const char* GetWindowClassName() const override { return "keyboardtest"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CREATE) {
      pm.Init(GetHWND());
      CDialogBuilder builder;
      pm.AttachDialog(builder.CreateFromText(m_xml, nullptr, &pm));
      pm.AddNotifier(this);
      return 0;
    }
    LRESULT result = 0;
    if (pm.MessageHandler(msg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
  }

 private:
  std::string m_xml;
};

class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { UiRuntime::ProcessPendingMessages(); }

  void Open(SkinWindow& window, int w = 300, int h = 400) {
    ASSERT_NE(window.Create(nullptr, "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, w, h), nullptr);
    window.pm.UpdateLayout();
    host_ = NativeWidgetOf(window.GetHWND());
    ASSERT_NE(host_, nullptr);
    host_->activateWindow();
    QApplication::processEvents();
  }

  // A key as the window system delivers it: to the widget with the
  // keyboard focus (a text box or the window); Qt passes it on to the
  // window when the text box does not take it.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || (target != host_ && !host_->isAncestorOf(target))) target = host_;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
  }

  static std::string FocusName(const CPaintManagerUI& pm) {
    return pm.GetFocus() ? pm.GetFocus()->GetName() : std::string("(none)");
  }

  QWidget* host_ = nullptr;
};

// Document order; the label, the hidden, disabled and mouse-less buttons,
// the button inside a hidden box and the one with tabstop="false" are no
// stops; a label with tabstop="true" is.
constexpr const char* kForm = R"(<VerticalLayout>
    <Button name="b1" height="20"/>
    <Label name="label" height="20" text="标签"/>
    <Edit name="e1" height="20"/>
    <Button name="hidden" height="20" visible="false"/>
    <Button name="off" height="20" enabled="false"/>
    <Button name="skipped" height="20" tabstop="false"/>
    <HorizontalLayout height="20" visible="false"><Button name="inhidden"/></HorizontalLayout>
    <HorizontalLayout height="20"><Option name="o1" group="g"/><CheckBox name="c1"/></HorizontalLayout>
    <Label name="stoplabel" height="20" tabstop="true"/>
    <Button name="nomouse" height="20" mouse="false"/>
    <RichEdit name="r1" height="40"/>
    <Button name="b2" height="20"/>
    <Control/>
  </VerticalLayout>)";

TEST_F(KeyboardTest, TabAndShiftTabFollowTheSkinOrderThroughTextBoxesAndWrap) {
  SkinWindow window(kForm);
  Open(window);
  struct Case {
    const char* from;  // focused before, "" for nothing
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* to;
  };
  const Case cases[] = {
      {"", Qt::Key_Tab, Qt::NoModifier, "b1"},
      {"b1", Qt::Key_Tab, Qt::NoModifier, "e1"},  // into a text box
      {"e1", Qt::Key_Tab, Qt::NoModifier, "o1"},  // out of it, past what is no stop
      {"o1", Qt::Key_Tab, Qt::NoModifier, "c1"},
      {"c1", Qt::Key_Tab, Qt::NoModifier, "stoplabel"},
      {"stoplabel", Qt::Key_Tab, Qt::NoModifier, "r1"},
      {"r1", Qt::Key_Tab, Qt::ControlModifier, "b2"},  // Ctrl+Tab leaves the box of several lines
      {"r1", Qt::Key_Tab, Qt::NoModifier, "b2"},       // and so does Tab there
      {"b2", Qt::Key_Tab, Qt::NoModifier, "b1"},       // wraps
      {"", Qt::Key_Backtab, Qt::ShiftModifier, "b2"},
      {"b1", Qt::Key_Backtab, Qt::ShiftModifier, "b2"},  // wraps backwards
      {"o1", Qt::Key_Backtab, Qt::ShiftModifier, "e1"},  // into a text box from behind
      {"e1", Qt::Key_Backtab, Qt::ShiftModifier, "b1"},
      {"b2", Qt::Key_Backtab, Qt::ShiftModifier, "r1"},
      {"label", Qt::Key_Tab, Qt::NoModifier, "e1"},  // from a control that is no stop
      {"label", Qt::Key_Backtab, Qt::ShiftModifier, "b1"},
      {"skipped", Qt::Key_Tab, Qt::NoModifier, "o1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    if (*c.from) {
      window.pm.FindControl(c.from)->SetFocus();
    } else {
      window.pm.SetFocus(nullptr);
      host_->setFocus();
    }
    Press(c.key, c.modifiers);
    EXPECT_EQ(FocusName(window.pm), c.to);
    EXPECT_TRUE(window.pm.IsFocusFromKeyboard());
    // The text box that shows the focus has the native one, and only it.
    const std::string to = c.to;
    EXPECT_EQ(host_->findChild<QLineEdit*>()->hasFocus(), to == "e1");
    EXPECT_EQ(host_->findChild<QPlainTextEdit*>()->hasFocus(), to == "r1");
  }
  EXPECT_TRUE(window.notes.empty()) << "moving the focus presses nothing";
}

TEST_F(KeyboardTest, TabSkipsControlsHiddenOrDisabledMeanwhile) {
  SkinWindow window(kForm);
  Open(window);
  window.pm.FindControl("e1")->SetEnabled(false);
  window.pm.FindControl("o1")->SetVisible(false);
  window.pm.FindControl("b1")->SetFocus();
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(window.pm), "c1");
  window.pm.FindControl("b1")->SetVisible(false);
  window.pm.FindControl("b2")->SetFocus();
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(window.pm), "c1");
}

TEST_F(KeyboardTest, AWindowWithoutTabStopsKeepsTab) {
  SkinWindow window(
      R"(<VerticalLayout><Label name="l" text="只读"/><Button name="b" mouse="false"/></VerticalLayout>)");
  Open(window);
  Press(Qt::Key_Tab);
  EXPECT_EQ(window.pm.GetFocus(), nullptr);
}

TEST_F(KeyboardTest, TabGoesOnThroughTheVisibleChildWindowsAndBack) {
  SkinWindow frame(R"(<VerticalLayout><Button name="f1" height="20"/><Button name="f2" height="20"/>
      <Control/></VerticalLayout>)");
  Open(frame, 400, 300);
  SkinWindow page(R"(<VerticalLayout><Button name="p1" height="20"/><Edit name="pe" height="20"/>
      <Control/></VerticalLayout>)");
  ASSERT_NE(page.Create(frame.GetHWND(), "page", WS_CHILD | WS_VISIBLE, 0, 0, 100, 400, 100), nullptr);
  SkinWindow hidden(R"(<VerticalLayout><Button name="h1" height="20"/><Control/></VerticalLayout>)");
  ASSERT_NE(hidden.Create(frame.GetHWND(), "hidden", WS_CHILD, 0, 0, 200, 400, 100), nullptr);
  page.pm.UpdateLayout();
  hidden.pm.UpdateLayout();
  page.pm.SetFocus(nullptr);
  host_->setFocus();
  // Where the focus is, and that only one window shows it.
  const auto focus = [&] {
    std::string where;
    for (const SkinWindow* w : {&frame, &page, &hidden}) {
      if (w->pm.GetFocus() == nullptr) continue;
      if (!where.empty()) return std::string("two: ") + where;
      where = w->pm.GetFocus()->GetName();
    }
    return where;
  };
  const struct {
    Qt::Key key;
    const char* to;
  } steps[] = {{Qt::Key_Tab, "f1"},     {Qt::Key_Tab, "f2"},     {Qt::Key_Tab, "p1"},
               {Qt::Key_Tab, "pe"},     {Qt::Key_Tab, "f1"},     {Qt::Key_Backtab, "pe"},
               {Qt::Key_Backtab, "p1"}, {Qt::Key_Backtab, "f2"}, {Qt::Key_Backtab, "f1"}};
  for (const auto& step : steps) {
    Press(step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(focus(), step.to);
    // Keys go to the window that shows the focus.
    const std::string to = step.to;
    EXPECT_EQ(NativeWidgetOf(page.GetHWND())->hasFocus(), to == "p1");
    EXPECT_EQ(NativeWidgetOf(page.GetHWND())->findChild<QLineEdit*>()->hasFocus(), to == "pe");
  }
}

constexpr const char* kDialog = R"(<VerticalLayout>
    <Button name="x" height="20" cancel="true"/>
    <Edit name="e" height="20"/>
    <Button name="b" height="20"/>
    <Option name="o" height="20" group="g"/>
    <CheckBox name="c" height="20"/>
    <Button name="ok" height="20" default="true"/>
    <Control/>
  </VerticalLayout>)";

TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedControlElseEnterTheDefaultAndEscTheCancelButton) {
  struct Case {
    const char* focus;
    Qt::Key key;
    QString text;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"b", Qt::Key_Return, "\r", {"click:b"}},
      {"b", Qt::Key_Space, " ", {"click:b"}},
      {"o", Qt::Key_Space, " ", {"click:o", "selectchanged:o"}},
      {"c", Qt::Key_Return, "\r", {"click:c", "selectchanged:c"}},
      {"ok", Qt::Key_Return, "\r", {"click:ok"}},
      {"e", Qt::Key_Return, "\r", {"click:ok"}},  // from a text box: the default button
      {"e", Qt::Key_Enter, "\r", {"click:ok"}},
      {"e", Qt::Key_Space, " ", {}},  // a space for the text
      {"e", Qt::Key_Escape, "\x1b", {"click:x"}},
      {"b", Qt::Key_Escape, "\x1b", {"click:x"}},
      {"", Qt::Key_Return, "\r", {"click:ok"}},
      {"", Qt::Key_Space, " ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + c.text.toStdString());
    SkinWindow window(kDialog);
    Open(window);
    if (*c.focus) window.pm.FindControl(c.focus)->SetFocus();
    Press(c.key, Qt::NoModifier, c.text);
    EXPECT_EQ(window.notes, c.notes);
  }
}

TEST_F(KeyboardTest, WithoutAMarkedButtonOrWithItDisabledEnterAndEscDoNothing) {
  SkinWindow plain(
      R"(<VerticalLayout><Edit name="e" height="20"/><Button name="guanbi" height="20"/></VerticalLayout>)");
  Open(plain);
  plain.pm.FindControl("e")->SetFocus();
  Press(Qt::Key_Escape, Qt::NoModifier, "\x1b");
  Press(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_TRUE(plain.notes.empty());

  SkinWindow dialog(kDialog);
  Open(dialog);
  dialog.pm.FindControl("ok")->SetEnabled(false);
  dialog.pm.FindControl("x")->SetVisible(false);
  dialog.pm.FindControl("e")->SetFocus();
  Press(Qt::Key_Return, Qt::NoModifier, "\r");
  Press(Qt::Key_Escape, Qt::NoModifier, "\x1b");
  EXPECT_TRUE(dialog.notes.empty());
}

// Up, Down, Home and End among the rows of a list, in a window-less paint
// manager: rows of a check box and a play button, with a header row of no
// stop at 3 and a row of another kind at 6.
CControlUI* MakeLessonRow(int index) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(30);
  const auto add = [row](CControlUI* control, const char* name) {
    control->SetName(name);
    control->SetFixedWidth(40);
    row->Add(control);
  };
  if (index % 10 == 3) {
    add(new CLabelUI, "head");
  } else if (index % 10 == 6) {
    add(new CButtonUI, "other");
  } else {
    add(new CCheckBoxUI, "check");
    add(new CButtonUI, "play");
  }
  return row;
}

struct ManyRows : ListRowSource {
  int RowCount() const override { return 500; }
  int RowKind(int index) const override { return index % 10 == 3 ? 0 : index % 10 == 6 ? 1 : 2; }
  CControlUI* MakeRow(int kind) override { return MakeLessonRow(kind == 0 ? 3 : kind == 1 ? 6 : 0); }
  void ShowRow(CControlUI*, int) override {}
};

class ListKeysTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    pm_ = BuildSkin(R"(<VerticalLayout><List name="list" height="100"/><Control/></VerticalLayout>)", 200, 300);
    list_ = static_cast<CListUI*>(pm_->FindControl("list"));
    if (GetParam()) {
      list_->SetRowSource(&rows_, 30);
    } else {
      for (int i = 0; i < 10; ++i) list_->Add(MakeLessonRow(i));
    }
    pm_->UpdateLayout();
  }
  void Key(WPARAM vk) {
    LRESULT result = 0;
    pm_->MessageHandler(WM_KEYDOWN, vk, 0, result);
  }
  // "row:name" of the focus.
  std::string Focus() const {
    const CControlUI* focus = pm_->GetFocus();
    return focus ? std::to_string(list_->RowOf(focus)) + ":" + focus->GetName() : "(none)";
  }
  int Rows() const { return list_->RowCount(); }

  ManyRows rows_;
  std::unique_ptr<CPaintManagerUI> pm_;
  CListUI* list_ = nullptr;
};

TEST_P(ListKeysTest, ArrowsHomeAndEndMoveAlongTheRowsAndScrollTheFocusIntoView) {
  const std::string last = std::to_string(Rows() - 1);
  Key(VK_TAB);
  Key(VK_TAB);
  ASSERT_EQ(Focus(), "0:play");
  const struct {
    WPARAM key;
    std::string focus;
  } steps[] = {
      {VK_UP, "0:play"},                                                      // the first row: the focus stays
      {VK_DOWN, "1:play"},        {VK_DOWN, "2:play"},  {VK_DOWN, "4:play"},  // past the header
      {VK_DOWN, "5:play"},        {VK_DOWN, "6:other"},                       // a row without "play": its first stop
      {VK_DOWN, "7:check"},  // "other" is in no lesson row: its first stop
      {VK_UP, "6:other"},         {VK_UP, "5:check"},   {VK_END, last + ":check"},
      {VK_DOWN, last + ":check"},  // the last row: the focus stays
      {VK_HOME, "0:check"},
  };
  for (const auto& step : steps) {
    Key(step.key);
    EXPECT_EQ(Focus(), step.focus);
    ASSERT_NE(pm_->GetFocus(), nullptr);
    EXPECT_TRUE(pm_->IsFocusFromKeyboard());
    const RECT& at = pm_->GetFocus()->GetPos();
    const RECT& view = list_->GetPos();
    EXPECT_TRUE(at.top >= view.top && at.bottom <= view.bottom) << "in view: " << step.focus;
  }
  EXPECT_EQ(list_->GetScrollPos(), 0);
}

INSTANTIATE_TEST_SUITE_P(ChildrenAndRowSource, ListKeysTest, ::testing::Bool());

// The focus ring, painted by a window-less paint manager.
constexpr const char* kRingSkin = R"(<VerticalLayout bkcolor="#FF222429" inset="20,20,20,20" childpadding="20">
    <Button name="a" height="30" bkcolor="#FF33353A"/>
    <Button name="b" height="30" bkcolor="#FFFF6200"/>
    <HorizontalLayout name="field" height="30" bkcolor="#FF33353A"><Control width="20"/><Edit name="e"/></HorizontalLayout>
    <Control/>
  </VerticalLayout>)";

class FocusRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm_ = BuildSkin(kRingSkin, kW, kH);
    pm_->UpdateLayout();
  }

  void Key(WPARAM vk, LPARAM modifiers = 0) {
    LRESULT result = 0;
    pm_->MessageHandler(WM_KEYDOWN, vk, modifiers, result);
  }
  void Click(const char* name) {
    const RECT& rc = pm_->FindControl(name)->GetPos();
    const LPARAM at = MakeLParam(rc.left + 5, rc.top + 5);
    LRESULT result = 0;
    pm_->MessageHandler(WM_MOUSEMOVE, 0, at, result);
    pm_->MessageHandler(WM_LBUTTONDOWN, 0, at, result);
    pm_->MessageHandler(WM_LBUTTONUP, 0, at, result);
  }
  // Painted at `scale` device pixels per pixel.
  QImage Paint(qreal scale = 1) {
    QImage image(kW * scale, kH * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(0xFF000000);
    QPainter painter(&image);
    PaintRequest request{&painter, RECT{0, 0, kW, kH}};
    LRESULT result = 0;
    pm_->MessageHandler(WM_PAINT, reinterpret_cast<WPARAM>(&request), 0, result);
    return image;
  }
  // Accent pixels of `image` (device pixels) inside `rc` (pixels).
  static int AccentIn(const QImage& image, const RECT& rc) {
    const qreal s = image.devicePixelRatio();
    int n = 0;
    for (int y = rc.top * s; y < rc.bottom * s; ++y) {
      for (int x = rc.left * s; x < rc.right * s; ++x) n += image.pixel(x, y) == kAccent;
    }
    return n;
  }
  RECT PosOf(const char* name) { return pm_->FindControl(name)->GetPos(); }
  // The band around `name`'s rectangle that the ring lies in.
  static RECT Around(const RECT& rc, int by) { return {rc.left - by, rc.top - by, rc.right + by, rc.bottom + by}; }

  static constexpr int kW = 200;
  static constexpr int kH = 200;
  std::unique_ptr<CPaintManagerUI> pm_;
};

TEST_F(FocusRingTest, KeyboardFocusShowsARingInTheAccentAroundTheControlOnly) {
  const RECT a = PosOf("a");
  EXPECT_EQ(AccentIn(Paint(), Around(a, 3)), 0);
  Key(VK_TAB);
  ASSERT_EQ(pm_->GetFocus(), pm_->FindControl("a"));
  const QImage image = Paint();
  // A band of 2 pixels, 1 pixel off the control: the whole perimeter, nothing
  // on the control itself or in the gap.
  const int outer = (a.Width() + 6) * (a.Height() + 6);
  const int inner = (a.Width() + 2) * (a.Height() + 2);
  EXPECT_EQ(AccentIn(image, Around(a, 3)), outer - inner);
  EXPECT_EQ(AccentIn(image, Around(a, 1)), 0);
  EXPECT_EQ(image.pixel(a.left - 1, a.top - 1), kBackground);
  EXPECT_EQ(image.pixel(a.left + 1, a.top + 1), 0xFF33353A);
  // Nowhere else: not around the other button.
  EXPECT_EQ(AccentIn(image, {0, 0, kW, kH}), outer - inner + AccentIn(image, PosOf("b")));

  // Moving on moves the ring, even onto a control of the accent's colour.
  Key(VK_TAB);
  const QImage moved = Paint();
  EXPECT_EQ(AccentIn(moved, Around(a, 3)), 0);
  const RECT b = PosOf("b");
  EXPECT_EQ(AccentIn(moved, Around(b, 3)) - AccentIn(moved, b), outer - inner);
  EXPECT_EQ(moved.pixel(b.left - 1, b.top + 5), kBackground);
}

TEST_F(FocusRingTest, ATextBoxInAFieldRingsTheWholeField) {
  Key(VK_TAB, MK_SHIFT);
  ASSERT_EQ(pm_->GetFocus(), pm_->FindControl("e"));
  const RECT field = PosOf("field");
  const QImage image = Paint();
  EXPECT_EQ(AccentIn(image, Around(field, 3)),
            (field.Width() + 6) * (field.Height() + 6) - (field.Width() + 2) * (field.Height() + 2));
  EXPECT_EQ(AccentIn(image, Around(field, 1)), 0) << "nothing across the field";
}

TEST_F(FocusRingTest, AMouseClickShowsNoRingAndTakesAwayTheKeyboards) {
  const RECT a = PosOf("a");
  Click("a");
  EXPECT_EQ(pm_->GetFocus(), pm_->FindControl("a"));
  EXPECT_EQ(AccentIn(Paint(), Around(a, 3)), 0);
  Key(VK_TAB, MK_SHIFT);
  Key(VK_TAB);  // back on "a", from the keyboard
  EXPECT_GT(AccentIn(Paint(), Around(a, 3)), 0);
  Click("a");  // the focus stays, the ring goes
  EXPECT_EQ(pm_->GetFocus(), pm_->FindControl("a"));
  EXPECT_EQ(AccentIn(Paint(), Around(a, 3)), 0);
}

TEST_F(FocusRingTest, TheRingIsSharpAtTwiceTheDevicePixels) {
  Key(VK_TAB);
  const QImage image = Paint(2);
  const RECT a = PosOf("a");
  // Across the left side at mid height: 2 device pixels of gap, 4 of ring,
  // then the background, with nothing blended in between.
  const int y = (a.top + a.bottom);  // device pixels
  const int left = a.left * 2;
  EXPECT_EQ(image.pixel(left + 1, y), 0xFF33353A);
  for (int x = left - 2; x < left; ++x) EXPECT_EQ(image.pixel(x, y), kBackground) << x;
  for (int x = left - 6; x < left - 2; ++x) EXPECT_EQ(image.pixel(x, y), kAccent) << x;
  EXPECT_EQ(image.pixel(left - 7, y), kBackground);
}

}  // namespace
