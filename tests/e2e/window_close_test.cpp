// The window system's close (Alt+F4, the taskbar) of the program's lasting
// windows ends the program as their close buttons do, and so do SIGINT and
// SIGTERM: the program never runs on with no window on screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";

bool EndedWithCodeZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(EndToEnd, ClosingTheLoginOrMainWindowByTheSystemEndsTheProgram) {
  Sandbox sandbox;
  School school(sandbox);
  {
    Player player(sandbox, school.base());
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("login"); })) << ReadFile(player.stderrFile());
    player.Ask("close login");  // no answer once the process is gone
    EXPECT_TRUE(EndedWithCodeZero(player.process().Wait()));
  }
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  player.Ask(std::string("close ") + kMain);
  EXPECT_TRUE(EndedWithCodeZero(player.process().Wait()));
}

// SIGINT (Ctrl+C in a terminal) and SIGTERM before anyone logged in end the
// program as closing its window does: at once, with code 0.
TEST(EndToEnd, ASignalBeforeTheLoginEndsTheProgramWithCodeZero) {
  const struct {
    int signal;
    const char* window;  // shown when the signal comes
  } cases[] = {{SIGINT, "login"}, {SIGTERM, "start"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    Sandbox sandbox;
    School school(sandbox);
    Player player(sandbox, school.base());
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible(c.window); })) << ReadFile(player.stderrFile());
    ::kill(player.process().pid(), c.signal);
    EXPECT_TRUE(EndedWithCodeZero(player.process().Wait()));
  }
}

}  // namespace
}  // namespace e2e
