// The client starts itself again once with glibc's malloc asking for huge
// pages, in the same process, and keeps a start whose GLIBC_TUNABLES was
// set by whoever started it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// The value of `name` in the process's environment; "(unset)" when missing.
std::string EnvironmentValue(pid_t pid, const std::string& name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  const std::string key = name + "=";
  for (std::string entry; std::getline(file, entry, '\0');) {
    if (entry.starts_with(key)) return entry.substr(key.size());
  }
  return "(unset)";
}

TEST(HeapPages, ClientRunsWithHugePagesAskedForInTheProcessItWasStartedAs) {
  if (std::getenv("GLIBC_TUNABLES") != nullptr) GTEST_SKIP() << "GLIBC_TUNABLES is set for the tests";
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("login"); })) << ReadFile(sandbox.playerOutput());
  EXPECT_EQ(EnvironmentValue(player.process().pid(), "GLIBC_TUNABLES"), "glibc.malloc.hugetlb=1");
}

TEST(HeapPages, ClientKeepsTheTunablesItWasGiven) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base(), {{"GLIBC_TUNABLES", ""}});
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("login"); })) << ReadFile(sandbox.playerOutput());
  EXPECT_EQ(EnvironmentValue(player.process().pid(), "GLIBC_TUNABLES"), "");
}

}  // namespace
}  // namespace e2e
