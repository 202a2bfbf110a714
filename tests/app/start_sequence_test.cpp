// The start of the program: the start window, then about three seconds
// later the login window shown and centred, naming the account of the demo
// school the client started, the start window hidden and the main window
// created hidden; "config.txt" created in the working directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/demo_school.h"
#include "app/orvik_player_app.h"
#include "store/app_session.h"
#include "tests/store/temp_folder.h"
#include "ui/base/window_impl_base.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "ui/skin/control.h"

namespace {

using Clock = std::chrono::steady_clock;

struct WindowState {
  bool visible = false;
  RECT rect{};
  std::string demoAccount;  // the login window's, while it shows
};

// The first window of the class, if there is one.
std::optional<WindowState> FindWindow(const std::string& className) {
  for (HWND hWnd : GetAllWindows()) {
    const CWindowWnd* window = WindowFromHandle(hWnd);
    if (window == nullptr || className != window->WindowClassName()) continue;
    WindowState state;
    state.visible = IsWindowVisible(hWnd) != FALSE;
    GetWindowRect(hWnd, &state.rect);
    if (auto* skinned = dynamic_cast<WindowImplBase*>(WindowFromHandle(hWnd))) {
      const CControlUI* label = skinned->PaintManager().FindControl("demoaccount");
      if (label != nullptr && label->IsVisible()) state.demoAccount = label->GetText();
    }
    return state;
  }
  return std::nullopt;
}

struct Snapshot {
  std::optional<WindowState> start, login, main;
};

Snapshot Take() {
  Snapshot snapshot;
  CallOnUi(UiGuard::Always(), [&] {
    snapshot.start = FindWindow("start");
    snapshot.login = FindWindow("login");
    snapshot.main = FindWindow("Qelo网校");
  });
  return snapshot;
}

TEST(StartSequence, LoginWindowFollowsTheStartWindowAfterThreeSeconds) {
  TempFolder work;
  const auto savedCwd = std::filesystem::current_path();
  std::filesystem::current_path(work.path());

  Snapshot early, late;
  Clock::duration loginAfter{};
  const Clock::time_point started = Clock::now();
  std::thread watcher([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    early = Take();
    for (const auto deadline = started + std::chrono::seconds(10); Clock::now() < deadline;) {
      late = Take();
      if (late.login && !late.login->demoAccount.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    loginAfter = Clock::now() - started;
    PostQuitMessage(0);  // ends the start window's loop and so the program
  });
  // A demo school the client started, on a free port.
  const std::unique_ptr<DemoSchool> school = DemoSchool::StartIfSilent(ORVIK_SCHOOL, 0);
  ASSERT_NE(school, nullptr);
  COrvikPlayerApp app(school.get());
  EXPECT_EQ(app.InitInstance(), FALSE);
  watcher.join();
  std::filesystem::current_path(savedCwd);

  ASSERT_TRUE(early.start);
  EXPECT_TRUE(early.start->visible);
  EXPECT_FALSE(early.login);
  EXPECT_FALSE(early.main);

  ASSERT_TRUE(late.login) << "no login window after 10 s";
  EXPECT_GE(loginAfter, std::chrono::milliseconds(2500));  // a coarse timer may run a little early
  EXPECT_TRUE(late.login->visible);
  EXPECT_EQ(late.login->demoAccount, "演示账号：zhangsan　密码：qelo2024");
  EXPECT_FALSE(late.start->visible);
  ASSERT_TRUE(late.main);
  EXPECT_FALSE(late.main->visible);
  const RECT& r = late.login->rect;
  EXPECT_NEAR(r.left + r.right, GetSystemMetrics(SM_CXSCREEN), 2);
  EXPECT_NEAR(r.top + r.bottom, GetSystemMetrics(SM_CYSCREEN), 2);

  EXPECT_TRUE(std::filesystem::exists(work / "config.txt"));
  EXPECT_TRUE(AppSession::Instance().configDoc.isNull());
}

}  // namespace
