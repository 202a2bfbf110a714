// The login window's close button ends the process at once with code 0;
// other clicks do not.
#include <gtest/gtest.h>

#include "login/login.h"
#include "ui/skin/button.h"

namespace {

TNotifyUI ClickOn(CControlUI& control) {
  TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_CLICK;
  msg.pSender = &control;
  return msg;
}

TEST(LoginWindow, CloseButtonEndsTheProcessWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the UI runtime runs threads
  EXPECT_EXIT(
      {
        CButtonUI close;
        close.SetName("closebtn");
        TNotifyUI msg = ClickOn(close);
        CLogin login;
        login.Notify(msg);
        std::exit(3);  // still running: wrong
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LoginWindow, OtherButtonsAndEventsDoNotEndIt) {
  CButtonUI other;
  other.SetName("denglu");
  TNotifyUI click = ClickOn(other);
  CButtonUI close;
  close.SetName("closebtn");
  TNotifyUI focus = ClickOn(close);
  focus.sType = DUI_MSGTYPE_SETFOCUS;
  CLogin login;
  login.Notify(click);
  login.Notify(focus);
  SUCCEED();  // the process is still here
}

}  // namespace
