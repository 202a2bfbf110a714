// The multi-line edit: built from skin markup, it hosts a native plain-text
// edit that carries its text, its look, the student's typing and input
// methods, and that follows the control's rectangle and visibility.
#include "ui/skin/rich_edit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/automation/describe.h"
#include "ui/automation/synthetic_input.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/window.h"
#include "ui/skin/controls.h"

namespace {

// A visible window showing a skin given as text, recording notifications.
class SkinWindow : public CWindowWnd, public INotifyUI {
 public:
  explicit SkinWindow(std::string xml) : m_xml(std::move(xml)) {}
  ~SkinWindow() override {
    // Destroying the window here, while pm and the HandleMessage override still exist, lets the
    // messages of its destruction pass through the paint manager. The IsWindow check covers a
    // window that was never created or is already gone.
    if (IsWindow(GetHWND())) DestroyWindow(GetHWND());
  }
  CPaintManagerUI pm;
  std::vector<std::string> notes;

  // Keeps the type alone, not the sender, so a test reads the order of events but not which
  // control raised them.
  void Notify(TNotifyUI& msg) override { notes.push_back(msg.sType); }

 protected:
  const char* GetWindowClassName() const override { return "richedittest"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CREATE) {
      // The builder is given pm, so pm is bound to the window first. The notifier is added last,
      // so notes holds nothing raised while the skin is built.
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

// The padding reads left, top, right, bottom. The box's fixed height of 80 keeps the edit's height
// independent of the window's.
constexpr const char* kForm = R"(<VerticalLayout>
    <HorizontalLayout name="box" height="80">
      <RichEdit name="e" textpadding="4,2,6,2" maxchar="40" textcolor="#FF112233" nativebkcolor="#FFF0F0F0"
                text="第一行"/>
    </HorizontalLayout>
    <Control/></VerticalLayout>)";

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(window_.Create(nullptr, "rich", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 300, 200), nullptr);
    // Lays the skin out at once, so the tests can compare rectangles without waiting for a paint.
    window_.pm.UpdateLayout();
    edit_ = static_cast<CRichEditUI*>(window_.pm.FindControl("e"));
    ASSERT_NE(edit_, nullptr);
    native_ = Host()->findChild<QPlainTextEdit*>();
    ASSERT_NE(native_, nullptr);
  }
  // Runs while window_ is still alive, so messages queued by a test are handled before the window
  // goes.
  void TearDown() override { UiRuntime::ProcessPendingMessages(); }

  QWidget* Host() { return NativeWidgetOf(window_.GetHWND()); }
  // Delivers synchronously and straight to the native edit, so the result can be checked on the
  // next line.
  void Send(QEvent& event) { QCoreApplication::sendEvent(native_, &event); }
  void Type(Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    Send(press);
  }

  SkinWindow window_{kForm};
  CRichEditUI* edit_ = nullptr;
  // Becomes null when Qt deletes the widget, which is how the removal test sees the deletion.
  QPointer<QPlainTextEdit> native_;
};

TEST_F(RichEditTest, MarkupBuildsAWrappingTextBoxWithTheControlsLook) {
  EXPECT_STREQ(edit_->GetClass(), "RichEditUI");
  EXPECT_EQ(edit_->GetMaxChar(), 40);
  EXPECT_EQ(native_->toPlainText(), "第一行");
  EXPECT_EQ(native_->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(native_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(native_->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(native_->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(native_->palette().color(QPalette::Base), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(RichEditTest, TextOfSeveralLinesIsSetAndReadBackInUtf8) {
  // These 30 characters stay under the form's limit of 40, so nothing is cut. The empty third line
  // counts as a block, which makes four.
  const std::string text = "第一行：播放失败\nsecond line\n\n最后一行 end";
  edit_->SetText(text);
  EXPECT_EQ(edit_->GetText(), text);
  EXPECT_EQ(native_->toPlainText().toStdString(), text);
  EXPECT_EQ(native_->blockCount(), 4);
  EXPECT_TRUE(window_.notes.empty()) << "a text set by the program is no edit";

  // A control outside any window keeps its text by itself.
  CRichEditUI alone;
  alone.SetText(text);
  EXPECT_EQ(alone.GetText(), text);
}

TEST_F(RichEditTest, TypingAndInputMethodsReachTheTextAndTellTheWindow) {
  edit_->SetText("");
  QFocusEvent focusIn(QEvent::FocusIn);
  Send(focusIn);
  EXPECT_EQ(window_.pm.GetFocus(), edit_);
  Type(Qt::Key_A, "a");
  // The key carries a carriage return, but the text read back holds a line feed.
  Type(Qt::Key_Return, "\r");
  QInputMethodEvent compose;
  compose.setCommitString("中文");
  Send(compose);
  EXPECT_EQ(edit_->GetText(), "a\n中文");
  ASSERT_FALSE(window_.notes.empty());
  EXPECT_EQ(window_.notes.front(), "setfocus");
  EXPECT_EQ(window_.notes.back(), "textchanged");
  EXPECT_EQ(std::count(window_.notes.begin(), window_.notes.end(), "return"), 0) << "Return starts a line";
}

TEST_F(RichEditTest, TheMaximumHoldsForTypingPastingAndSetText) {
  // The limit counts characters, not bytes: the three already there take nine bytes in UTF-8 and
  // still fit within 5.
  edit_->SetMaxChar(5);
  EXPECT_EQ(edit_->GetText(), "第一行");
  native_->setFocus();
  // With the cursor at the start, the check shows that the excess is cut from the inserted text
  // and the existing tail stays whole.
  native_->moveCursor(QTextCursor::Start);
  QInputMethodEvent paste;
  paste.setCommitString("甲乙丙");  // only two fit, at the cursor
  Send(paste);
  EXPECT_EQ(edit_->GetText(), "甲乙第一行");
  Type(Qt::Key_X, "x");
  EXPECT_EQ(edit_->GetText(), "甲乙第一行");
  edit_->SetText("abcdefgh");
  EXPECT_EQ(edit_->GetText(), "abcde");
  // Lowering the limit cuts the text already present at once, here from "abcde" to "ab".
  edit_->SetMaxChar(2);
  EXPECT_EQ(native_->toPlainText(), "ab");
}

TEST_F(RichEditTest, ALongTextWrapsAndScrollsVertically) {
  EXPECT_FALSE(native_->verticalScrollBar()->isVisibleTo(native_));
  // The text below has 30 times 20, so 600 characters; the form's limit of 40 would cut it.
  edit_->SetMaxChar(2000);
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "这是一段很长的问题描述，没有空格可以断行";
  edit_->SetText(longText);
  UiRuntime::ProcessPendingMessages();
  // Without a line feed the text is one block, so the lines counted next come from wrapping alone.
  EXPECT_EQ(native_->blockCount(), 1);
  EXPECT_GT(native_->document()->lineCount(), 1) << "wrapped at the width, without blanks";
  EXPECT_TRUE(native_->verticalScrollBar()->isVisibleTo(native_));
  EXPECT_FALSE(native_->horizontalScrollBar()->isVisibleTo(native_));
}

TEST_F(RichEditTest, TheTextBoxFollowsTheControlsRectangleAndVisibility) {
  // The box is 300 by 80: the width loses 4 and 6, the height 2 and 2, which leaves 290 by 76 at
  // (4, 2).
  EXPECT_EQ(native_->geometry(), QRect(4, 2, 290, 76));
  EXPECT_TRUE(native_->isVisibleTo(Host()));

  MoveWindow(window_.GetHWND(), 0, 0, 400, 200);
  window_.pm.UpdateLayout();
  EXPECT_EQ(native_->geometry(), QRect(4, 2, 390, 76));

  CControlUI* box = window_.pm.FindControl("box");
  // Hides the parent, not the edit itself, so the native widget must follow its ancestors'
  // visibility too.
  box->SetVisible(false);
  EXPECT_FALSE(native_->isVisibleTo(Host()));
  box->SetVisible(true);
  EXPECT_TRUE(native_->isVisibleTo(Host()));
  edit_->SetVisible(false);
  EXPECT_FALSE(native_->isVisibleTo(Host()));
  edit_->SetVisible(true);

  // Taken out of the window, the control takes its text box with it.
  static_cast<CContainerUI*>(box)->RemoveAll();
  EXPECT_FALSE(native_->isVisibleTo(Host()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // no event loop runs here
  EXPECT_TRUE(native_.isNull());
}

TEST_F(RichEditTest, AutomationReadsItAndTypesIntoIt) {
  edit_->SetText("一\n二");
  const QJsonObject described = DescribeControl(window_.GetHWND(), *edit_);
  EXPECT_EQ(described["class"].toString(), "RichEditUI");
  EXPECT_EQ(described["text"].toString(), "一\n二");
  EXPECT_EQ(DescribeTree(*edit_)["text"].toString(), "一\n二");

  const RECT& rc = edit_->GetPos();
  // Ten pixels in from the corner clears the padding of 6 and 2, so the click lands on the native
  // edit.
  ClickAt(window_.GetHWND(), {rc.right - 10, rc.bottom - 10});
  // The click may leave the cursor elsewhere; moving it to the end makes the typed text follow the
  // second line.
  native_->moveCursor(QTextCursor::End);
  TypeText(window_.GetHWND(), "三 x");
  EXPECT_EQ(edit_->GetText(), "一\n二三 x");
}

}  // namespace
