// The feedback form's one request against every fault: the form sends once,
// and once the request ended it stays open with its input, says it was not
// sent and can send again; while the request waits the UI thread turns.
#include <gtest/gtest.h>

#include <string>

#include "feedback/feedback_panel.h"
#include "net/service_requests.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/controls.h"

namespace {

constexpr const char* kFeedbackPath = "/study/feedback/add";

TEST(FeedbackFaults, TheFormSendsOnceAndKeepsItsInputWithTheNotice) {
  ShortenWaits();
  CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
  ProgramSandbox sandbox;
  SchoolService& school = sandbox.service().service();
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(LoginRequest("plain", "secret"), answer));
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(school.faults(), fault, kFeedbackPath);
    school.log().Clear();
    CFeedbackPanel form;
    const auto control = [&](const char* name) { return form.PaintManager().FindControl(name); };
    bool openAfterSubmit = false, noticeAfterSubmit = true, noticeAtEnd = false, boxKept = false;
    std::string noticeText;
    bool buttonUsable = false;
    const UiTicker ticker;
    PostToUi(UiGuard::Always(), [&] {
      const HWND window = form.GetHWND();
      ClickControl(window, "check1");
      ClickControl(window, "tijiao");
      openAfterSubmit = IsWindow(window) != FALSE;  // the request runs on a worker
      noticeAfterSubmit = control("notice")->IsVisible();
      PumpUntil([&] { return !IsWindow(window) || control("notice")->IsVisible(); });
      if (IsWindow(window)) {
        noticeAtEnd = control("notice")->IsVisible();
        noticeText = control("notice")->GetText();
        boxKept = dynamic_cast<CCheckBoxUI*>(control("check1"))->GetCheck();
        buttonUsable = control("tijiao")->IsEnabled();
      }
      ClickControl(window, "quxiao");
    });
    EXPECT_EQ(form.ShowModalOver(nullptr), 0u) << fault.name << ": closed by quxiao only";
    EXPECT_TRUE(openAfterSubmit) << fault.name;
    EXPECT_FALSE(noticeAfterSubmit) << fault.name << ": not before the request ended";
    EXPECT_TRUE(noticeAtEnd) << fault.name;
    EXPECT_EQ(noticeText, "发送失败，请检查网络后重试") << fault.name;
    EXPECT_TRUE(boxKept) << fault.name;
    EXPECT_TRUE(buttonUsable) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    const Json::Value log = school.log().Entries();
    ASSERT_EQ(log.size(), 1u) << fault.name;
    EXPECT_EQ(log[0]["path"].asString(), kFeedbackPath) << fault.name;
  }
}

}  // namespace
