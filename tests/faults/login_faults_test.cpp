// The login window's two requests, the login and the class list that
// follows it, against every fault: the window stays up and usable, the main
// window is never shown, and the settings keep only what a valid login
// answer wrote.
#include <gtest/gtest.h>

#include <string>

#include "flow/program_flow.h"
#include "login/login.h"
#include "net/http_client.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "tests/faults/fault_cases.h"
#include "tests/support/click_control.h"
#include "tests/support/counting_main_window.h"
#include "tests/support/program_sandbox.h"
#include "window/messages.h"

namespace {

class LoginFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ShortenWaits();
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    LeaveStartWindow(nullptr, {[this] {
                                 login_.CreateDialogWindow(nullptr);
                                 return static_cast<CWindowWnd*>(&login_);
                               },
                               [this] {
                                 main_.Create(nullptr, "main", 0, 0);
                                 return static_cast<CWindowWnd*>(&main_);
                               }});
    Control("accountedit")->SetText("plain");
    Control("pwdedit")->SetText("secret");
  }
  void TearDown() override {
    ::DestroyWindow(login_);
    ::DestroyWindow(main_);
  }

  CControlUI* Control(const char* name) { return login_.PaintManager().FindControl(name); }
  Faults& faults() { return sandbox_.service().service().faults(); }

  // Clicks "denglu" and serves the UI thread until the login ended. The click
  // returns while the request is still out (the inputs stay disabled), and
  // the UI thread's timer keeps firing while a request waits for no answer.
  void LogIn(const FaultCase* fault = nullptr) {
    const char* name = fault ? fault->name : "no fault";
    const UiTicker ticker;
    ClickControl(login_, "denglu");
    EXPECT_FALSE(Control("denglu")->IsEnabled()) << name;
    ASSERT_TRUE(PumpUntil([this] { return Control("denglu")->IsEnabled(); })) << name;
    EXPECT_TRUE(!fault || !IsHang(*fault) || ticker.ticks() > 1) << name;  // the UI thread turned while held
  }

  ProgramSandbox sandbox_;
  CLogin login_;
  CountingMainWindow main_{WM_INIT_USER_DATA};  // counts the initialisations the login asks for
};

TEST_F(LoginFaults, ABadLoginAnswerIsAFailedLoginThatStoresNothing) {
  // A valid login first, so that the settings hold the account.
  LogIn();
  ASSERT_EQ(main_.count, 1);
  ::LogOut();
  const std::string settings = ReadBytes(sandbox_.WorkFile("config.txt"));
  ASSERT_FALSE(settings.empty());

  for (const FaultCase& fault : kFaultCases) {
    InjectFault(faults(), fault, "/account/login");
    LogIn(&fault);
    EXPECT_EQ(main_.count, 1) << fault.name;  // never shown again
    EXPECT_TRUE(Control("warn1")->IsVisible()) << fault.name;
    EXPECT_EQ(Control("warn1")->GetText(), "登陆失败，请重新尝试！") << fault.name;
    EXPECT_EQ(ReadBytes(sandbox_.WorkFile("config.txt")), settings) << fault.name;
    EXPECT_FALSE(IsServiceSuccess(AppSession::Instance().userDoc)) << fault.name;
  }
}

TEST_F(LoginFaults, AnAnswerThatTricklesFailsAtTheRequestDeadline) {
  // 4 bytes a second never stall, and the answer would take minutes.
  SetHttpWaitLimits({.connectSeconds = 5, .stallSeconds = kStallSeconds, .requestSeconds = 3});
  faults().Set({.path = "/account/login", .bandwidth = 4});
  LogIn();
  EXPECT_EQ(main_.count, 0);
  EXPECT_TRUE(Control("warn1")->IsVisible());
  EXPECT_EQ(Control("warn1")->GetText(), "登陆失败，请重新尝试！");
}

TEST_F(LoginFaults, ABadClassListLeavesTheLoginWindowUpWithoutAMessage) {
  for (const FaultCase& fault : kFaultCases) {
    InjectFault(faults(), fault, "/study/course/courseList");
    LogIn(&fault);
    EXPECT_EQ(main_.count, 0) << fault.name;
    EXPECT_FALSE(Control("warn1")->IsVisible()) << fault.name;
    EXPECT_FALSE(IsServiceSuccess(AppSession::Instance().classesDoc)) << fault.name;
    // The login itself was valid: the settings keep its account.
    EXPECT_FALSE(ReadBytes(sandbox_.WorkFile("config.txt")).empty()) << fault.name;
  }
  faults().Set({});
  LogIn();
  EXPECT_EQ(main_.count, 1);
}

}  // namespace
