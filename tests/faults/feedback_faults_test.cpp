// The feedback form's one request against every fault: the form sends once
// and closes with answer 1 when the request ended, whatever the answer, as
// it does after a success; while the request waits the UI thread turns.
#include <gtest/gtest.h>

#include <string>

#include "feedback/feedback_panel.h"
#include "net/service_requests.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/click_control.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/ui_thread.h"

namespace {

constexpr const char* kFeedbackPath = "/study/feedback/add";

TEST(FeedbackFaults, TheFormSendsOnceAndClosesWhateverTheAnswer) {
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
    bool openAfterSubmit = false;
    const UiTicker ticker;
    PostToUi(UiGuard::Always(), [&] {
      ClickControl(form.GetHWND(), "check1");
      ClickControl(form.GetHWND(), "tijiao");
      openAfterSubmit = IsWindow(form.GetHWND()) != FALSE;  // the request runs on a worker
    });
    EXPECT_EQ(form.ShowModalOver(nullptr), 1u) << fault.name;
    EXPECT_TRUE(openAfterSubmit) << fault.name;
    EXPECT_TRUE(!IsHang(fault) || ticker.ticks() > 1) << fault.name;  // the UI thread turned while held
    const Json::Value log = school.log().Entries();
    ASSERT_EQ(log.size(), 1u) << fault.name;
    EXPECT_EQ(log[0]["path"].asString(), kFeedbackPath) << fault.name;
  }
}

}  // namespace
