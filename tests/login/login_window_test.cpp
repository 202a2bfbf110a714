// The login window in this process, driven through its real controls: what
// ends the program and what does not, and one login at a time.
#include "login/login.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flow/program_flow.h"
#include "store/app_session.h"
#include "tests/support/click_control.h"
#include "tests/support/counting_main_window.h"
#include "tests/support/program_sandbox.h"
#include "ui/runtime/message_queue.h"
#include "ui/skin/controls.h"
#include "window/messages.h"

namespace {

constexpr const char* kName = "plain";  // an account of the test service
constexpr const char* kPassword = "secret";

class LoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(ORVIK_SKIN_DIR);
    LeaveStartWindow(nullptr, {[this] {
                                 login_.CreateDialogWindow(nullptr);
                                 return static_cast<CWindowWnd*>(&login_);
                               },
                               [this] {
                                 main_.Create(nullptr, "main", 0, 0);
                                 return static_cast<CWindowWnd*>(&main_);
                               }});
    ASSERT_TRUE(IsWindowVisible(login_));
  }
  void TearDown() override {
    // Whatever a test started has finished or is dropped with the windows.
    ::DestroyWindow(login_);
    ::DestroyWindow(main_);
  }

  CControlUI* Control(const char* name) { return login_.PaintManager().FindControl(name); }
  void Type(const char* edit, const std::string& text) { Control(edit)->SetText(text); }
  void Click(const char* name) { ClickControl(login_, name); }

  ProgramSandbox sandbox_;
  CLogin login_;
  CountingMainWindow main_{WM_INIT_USER_DATA};  // counts the initialisations the login asks for
};

// The program's loop ends with code 0, after which main ends the process.
TEST_F(LoginWindowTest, CloseButtonTheSystemsCloseAndARequestFromOutsideEndTheProgram) {
  const struct {
    const char* what;
    std::function<void()> close;
  } cases[] = {
      {"closebtn", [this] { Click("closebtn"); }},
      // Alt+F4 or the taskbar: the window system asks the window to close.
      {"system's close", [this] { login_.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
      // SIGTERM or SIGINT with no one logged in.
      {"request from outside", [] { EndProgramOnRequest(); }},
  };
  for (const auto& c : cases) {
    c.close();
    ASSERT_TRUE(PumpUntil(QuitRequested)) << c.what;
    EXPECT_EQ(UiRuntime::RunMessageLoop(), 0) << c.what;  // at once: the quit message came before it
  }
}

TEST_F(LoginWindowTest, OtherButtonsAndFocusLeaveTheWindowUp) {
  Type("accountedit", "nobody");
  Type("pwdedit", "nothing");
  for (const char* name : {"jizhumima", "lixiandenglu", "accountedit", "pwdedit", "warn1"}) Click(name);
  UiRuntime::ProcessPendingMessages();
  EXPECT_TRUE(IsWindow(login_));
  EXPECT_TRUE(IsWindowVisible(login_));
  EXPECT_FALSE(IsWindowVisible(main_));  // an unknown account does not log in offline
  EXPECT_TRUE(dynamic_cast<CCheckBoxUI*>(Control("jizhumima"))->GetCheck());
}

TEST_F(LoginWindowTest, ASecondClickWhileALoginRunsStartsNothing) {
  // The account logged in online before, so it may log in offline as well.
  Type("accountedit", kName);
  Type("pwdedit", kPassword);
  Click("denglu");
  ASSERT_TRUE(PumpUntil([&] { return main_.count == 1; }));
  ::LogOut();
  sandbox_.service().service().log().Clear();

  Click("denglu");
  // The inputs are disabled before the worker starts: the clicks that follow
  // at once, before any of its work has come back, find them disabled.
  for (const char* name : {"accountedit", "pwdedit", "jizhumima", "denglu", "lixiandenglu"}) {
    EXPECT_FALSE(Control(name)->IsEnabled()) << name;
  }
  Click("lixiandenglu");
  Click("denglu");
  EXPECT_EQ(main_.count, 1);  // the offline login did not go through

  ASSERT_TRUE(PumpUntil([&] { return main_.count == 2; }));
  EXPECT_TRUE(Control("denglu")->IsEnabled());
  const Json::Value log = sandbox_.service().service().log().Entries();
  int logins = 0;
  for (const Json::Value& entry : log) logins += entry["path"].asString() == "/account/login";
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(AppSession::Instance().loginMode, "zaixian");
}

}  // namespace
