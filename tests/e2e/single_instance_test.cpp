// One player per user and session, end to end: a second start in the same
// runtime folder hands over to the running player and ends; a player that
// was killed leaves nothing that blocks the next start; players of other
// runtime folders (other sessions, the other tests) never meet.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";

bool EndedWithCodeZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(SingleInstance, SecondStartEndsWithCodeZeroAndTheRunningPlayerKeepsItsWindow) {
  Sandbox sandbox;
  School school(sandbox);
  Player first(sandbox, school.base());
  LogIn(first, "zhangsan", "qelo2024");

  // Its own automation channel, so that the first player's stays in place.
  Player second(sandbox, school.base(), {{"ORVIK_AUTOMATION", sandbox.root() + "second.sock"}});
  EXPECT_TRUE(EndedWithCodeZero(second.process().Wait())) << ReadFile(sandbox.playerOutput());

  EXPECT_TRUE(first.IsVisible(kMain));
  EXPECT_FALSE(first.IsVisible("login"));
  EXPECT_TRUE(first.process().Running());
}

TEST(SingleInstance, StartAfterAKilledPlayerTakesItsPlace) {
  Sandbox sandbox;
  School school(sandbox);
  {
    Player killed(sandbox, school.base());
    ASSERT_TRUE(WaitUntil([&] { return killed.IsVisible("login"); })) << ReadFile(sandbox.playerOutput());
    killed.process().Stop();  // no handler: its socket file stays behind
  }
  Player next(sandbox, school.base());
  ASSERT_TRUE(WaitUntil([&] { return next.IsVisible("login"); })) << ReadFile(sandbox.playerOutput());
  // It listens where the killed one did: a later start reaches it.
  Player later(sandbox, school.base(), {{"ORVIK_AUTOMATION", sandbox.root() + "later.sock"}});
  EXPECT_TRUE(EndedWithCodeZero(later.process().Wait())) << ReadFile(sandbox.playerOutput());
}

TEST(SingleInstance, PlayersOfOtherRuntimeFoldersStartSideBySide) {
  Sandbox one, other;
  School school(one);
  Player first(one, school.base());
  Player second(other, school.base());
  EXPECT_TRUE(WaitUntil([&] { return first.IsVisible("login"); })) << ReadFile(one.playerOutput());
  EXPECT_TRUE(WaitUntil([&] { return second.IsVisible("login"); })) << ReadFile(other.playerOutput());
}

}  // namespace
}  // namespace e2e
