// The feedback form against the demo service, logged in: what it sends for
// the ticked problems and the description, the warning for an empty form,
// cancelling, and one send for a double submit.
#include "feedback/feedback_panel.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <string>
#include <thread>

#include <json/value.h>

#include "feedback/os_name.h"
#include "net/service_requests.h"
#include "service/faults.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/automation/synthetic_input.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "ui/skin/controls.h"

namespace {

// The fault plans and FeedbackRequestsSent both use this path, so a planned fault hits the same
// requests that the tests count.
constexpr const char* kFeedbackPath = "/study/feedback/add";

// The first window of that class, or nullptr.
HWND WindowOfClass(const std::string& className) {
  // Walks the program's open windows and compares class names by content. Handles that no
  // CWindowWnd owns are skipped, as they have no class name to ask for.
  for (HWND window : GetAllWindows()) {
    const CWindowWnd* owner = WindowFromHandle(window);
    if (owner != nullptr && className == owner->WindowClassName()) return window;
  }
  return nullptr;
}

// Types into a control of the window as a student does: a click, then keys.
void TypeInto(HWND window, const char* name, const QString& text) {
  CPaintManagerUI* manager = CPaintManagerUI::FromWindow(window);
  // The click point comes from the control's rectangle, so the layout is brought up to date before
  // the rectangle is read.
  manager->UpdateLayout();
  CControlUI* control = manager->FindControl(name);
  // A missing control ends only this helper, not the caller's step; Run sees the recorded failure
  // and closes the form.
  ASSERT_NE(control, nullptr) << name;
  const RECT& rc = control->GetPos();
  ClickAt(window, {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  // The keys go to the window, not to the control, so they reach the field only because the click
  // before gave it the focus.
  TypeText(window, text);
}

class FeedbackPanelTest : public ::testing::Test {
 protected:
  // The name and password hold spaces, &, =, + and %, which have a meaning in form encoding; the
  // first test reads the name back from the stored feedback. The log is cleared last, so the login
  // is not in it.
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    Json::Value answer;
    ASSERT_TRUE(SendServiceRequest(LoginRequest("张 三&x=1", "p@ss w%rd+&=#?/中"), answer));
    ASSERT_TRUE(IsServiceSuccess(answer));
    Service().log().Clear();
  }

  SchoolService& Service() { return sandbox_.service().service(); }
  // The form's answer to its opener after `steps` ran inside it. A failed
  // step cancels the form, so the test ends instead of waiting for it.
  UINT Run(const std::function<void(HWND form)>& steps) { return Run(panel_, steps); }
  static UINT Run(CFeedbackPanel& form, const std::function<void(HWND form)>& steps) {
    // Queued before the form is shown, so the modal loop of ShowModalOver runs it. The captured
    // references stay valid because that call returns only once the form has closed.
    PostToUi(UiGuard::Always(), [&] {
      steps(form.GetHWND());
      // HasFailure covers the whole test so far, so a failed EXPECT, or a failure in an earlier
      // case of a loop, closes the form too.
      if (HasFailure()) ::PostMessage(form.GetHWND(), WM_CLOSE, 0);
    });
    return form.ShowModalOver(nullptr);
  }
  // Counts requests that arrived, whatever the answer was: one that met a fault or a refusal
  // counts like one that was stored.
  int FeedbackRequestsSent() {
    int sent = 0;
    for (const Json::Value& entry : Service().log().Entries()) sent += entry["path"].asString() == kFeedbackPath;
    return sent;
  }
  // Reads from panel_ only; a test that shows a form of its own has to look its controls up there.
  std::string Text(const char* name) { return panel_.PaintManager().FindControl(name)->GetText(); }

  // Declared before panel_, so the service outlives the form when the members are destroyed in
  // reverse order.
  ProgramSandbox sandbox_;
  CFeedbackPanel panel_;
};

TEST_F(FeedbackPanelTest, TickedProblemsAndTheDescriptionAreSentAndTheFormCloses) {
  const UINT answer = Run([this](HWND form) {
    ClickControl(form, "check1");
    ClickControl(form, "check4");
    TypeInto(form, "yijianjianyi", "一播放就黑屏");
    PressKey(form, {Qt::Key_Return, "\r"});
    TypeInto(form, "yijianjianyi", "again");
    TypeInto(form, "lianxifangshi", "qq 12345");
    // Checked before the submit, so a typing error shows up here and not as wrong content sent.
    // The Return key, typed as "\r", reads back as "\n".
    ASSERT_EQ(Text("yijianjianyi"), "一播放就黑屏\nagain");
    ClickControl(form, "tijiao");
  });
  EXPECT_EQ(answer, 1u);

  Json::Value expected;
  // Each ticked problem's text is followed by one space, then comes the description: check1 and
  // check4 give "播放失败 " and "其他 ".
  expected["content"] = "播放失败 其他 一播放就黑屏\nagain";
  expected["contact"] = "qq 12345";
  expected["dperationSystem"] = GetOsName();
  const Json::Value stored = Service().Feedback();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["user"], "张 三&x=1");
  EXPECT_EQ(stored[0]["feedback"], expected) << stored[0]["feedback"].toStyledString();
}

TEST_F(FeedbackPanelTest, ADescriptionAloneIsSentWithAnEmptyContact) {
  EXPECT_EQ(Run([this](HWND form) {
              TypeInto(form, "yijianjianyi", "声音和画面不同步");
              ASSERT_EQ(Text("yijianjianyi"), "声音和画面不同步");
              ClickControl(form, "tijiao");
            }),
            1u);
  const Json::Value stored = Service().Feedback();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["feedback"]["content"], "声音和画面不同步");
  EXPECT_EQ(stored[0]["feedback"]["contact"], "");
}

TEST_F(FeedbackPanelTest, AContactAloneIsRefusedWithTheWarningAndTheFormKeepsItsInput) {
  bool warned = false;
  const UINT answer = Run([&](HWND form) {
    TypeInto(form, "lianxifangshi", "13800000000");
    // Answers the warning from inside its own loop.
    PostToUi(UiGuard::Always(), [&] {
      const HWND warning = WindowOfClass("warnfeedbackblank");
      ASSERT_NE(warning, nullptr);
      warned = IsWindowVisible(warning) && !IsWindowEnabled(form);
      ClickControl(warning, "guanbi");
    });
    // The step above must already be queued here, because the warning's loop runs inside this
    // click; the next lines run once the warning is closed.
    ClickControl(form, "tijiao");
    EXPECT_EQ(WindowOfClass("warnfeedbackblank"), nullptr);
    EXPECT_TRUE(IsWindow(form));
    EXPECT_EQ(Text("lianxifangshi"), "13800000000");
    ClickControl(form, "quxiao");
  });
  // Stays false if the posted step never ran, so a warning that did not appear fails here as well.
  EXPECT_TRUE(warned);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(FeedbackRequestsSent(), 0);
}

TEST_F(FeedbackPanelTest, CancellingSendsNothing) {
  // The form is filled in each time, so that nothing is sent because of the button and not because
  // the form was empty.
  for (const char* button : {"quxiao", "guanbi"}) {
    CFeedbackPanel form;
    PostToUi(UiGuard::Always(), [&] {
      ClickControl(form.GetHWND(), "check0");
      TypeInto(form.GetHWND(), "yijianjianyi", "内存");
      ClickControl(form.GetHWND(), button);
    });
    EXPECT_EQ(form.ShowModalOver(nullptr), 0u) << button;
  }
  EXPECT_EQ(FeedbackRequestsSent(), 0);
}

TEST_F(FeedbackPanelTest, ASecondSubmitWhileSendingSendsNothingMore) {
  FaultPlan slow;
  slow.path = kFeedbackPath;
  // Holds the first answer back long enough for the second click to arrive while the form is still
  // sending.
  slow.delayMs = 300;
  Service().faults().Set(slow);
  EXPECT_EQ(Run([](HWND form) {
              ClickControl(form, "check2");
              ClickControl(form, "tijiao");
              ClickControl(form, "tijiao");
            }),
            1u);
  EXPECT_EQ(FeedbackRequestsSent(), 1);
  ASSERT_EQ(Service().Feedback().size(), 1u);
  EXPECT_EQ(Service().Feedback()[0]["feedback"]["content"], "播放不流畅，卡 ");
}

TEST_F(FeedbackPanelTest, FeedbackNotSentStaysInTheFormWhichSaysSoAndSendsItAgain) {
  // The answer is not checked, since the case with the wrong password wants this login to fail.
  const auto logIn = [](const char* password) {
    Json::Value answer;
    SendServiceRequest(LoginRequest("张 三&x=1", password), answer);
  };
  const auto fault = [this](int status, bool reset) {
    FaultPlan plan;
    plan.path = kFeedbackPath;
    plan.status = status;
    plan.reset = reset;
    Service().faults().Set(plan);
  };
  const struct {
    const char* name;
    std::function<void()> fail;  // makes the next feedback fail
    std::function<void()> heal;
  } cases[] = {
      {"500", [&] { fault(500, false); }, [&] { fault(0, false); }},
      {"reset", [&] { fault(0, true); }, [&] { fault(0, false); }},
      {"refused: not logged in", [&] { logIn("wrong"); }, [&] { logIn("p@ss w%rd+&=#?/中"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.fail();
    // The cases share one service and its log, so each measures its own requests from here.
    const int sentBefore = FeedbackRequestsSent();
    CFeedbackPanel form;
    const auto control = [&](const char* name) { return form.PaintManager().FindControl(name); };
    const UINT answer = Run(form, [&](HWND window) {
      ASSERT_FALSE(control("notice")->IsVisible());
      ClickControl(window, "check3");
      TypeInto(window, "yijianjianyi", "一打开就退出");
      ClickControl(window, "tijiao");
      // Also ends when the window closes, so a form that closes wrongly fails at once; IsWindow
      // comes first, so the notice is looked up only while the window exists.
      ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window) || control("notice")->IsVisible(); }));
      ASSERT_TRUE(IsWindow(window)) << "the form stays open";
      EXPECT_EQ(control("notice")->GetText(), "发送失败，请检查网络后重试");
      EXPECT_EQ(control("yijianjianyi")->GetText(), "一打开就退出");
      EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(control("check3"))->GetCheck());
      EXPECT_TRUE(control("tijiao")->IsEnabled());
      std::thread(c.heal).join();  // the school is asked off the UI thread, as the program does
      ClickControl(window, "tijiao");
      EXPECT_FALSE(control("notice")->IsVisible()) << "while sending again";
    });
    EXPECT_EQ(answer, 1u);
    // One request that failed and one sent again.
    EXPECT_EQ(FeedbackRequestsSent(), sentBefore + 2);
    const Json::Value stored = Service().Feedback();  // a 500 may come after the school stored it
    // Only the last entry is compared, as the number stored varies by case; the size check also
    // keeps size() - 1 from wrapping around on an empty list.
    ASSERT_GT(stored.size(), 0u);
    EXPECT_EQ(stored[stored.size() - 1]["feedback"]["content"], "使用中崩溃 一打开就退出");
  }
}

}  // namespace
