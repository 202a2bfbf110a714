// One instance per user: the first claim listens, a later one has the first
// show its windows; a socket file of a crashed instance does not block the
// start; the socket is named after the user and the runtime folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "ui/runtime/single_instance.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/window.h"

namespace {

using namespace std::chrono_literals;

class PlainWindow : public CWindowWnd {
 protected:
  const char* GetWindowClassName() const override { return "PlainWindow"; }
};

// Runs the UI thread's events until `done` holds or a bound passes (a bound
// on waiting, never a measure).
template <class Done>
bool PumpUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    UiRuntime::ProcessPendingMessages();
  }
  return true;
}

// The top-level window that holds the focus (which may be on a child window).
HWND FocusedTopLevel() {
  HWND window = GetFocus();
  while (GetParent(window) != nullptr) window = GetParent(window);
  return window;
}

// A later start of the program, on a worker so the UI thread can answer it.
InstanceRole ClaimFromAnotherStart(const std::string& path) {
  auto role = std::async(std::launch::async, [path] { return SingleInstance(path).Claim(); });
  PumpUntil([&] { return role.wait_for(1ms) == std::future_status::ready; });
  return role.get();
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvik-instance-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/orvik-player.socket";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  std::string path_;
};

TEST_F(SingleInstanceTest, LaterStartHasTheFirstRestoreItsWindowsAndActivateTheNewest) {
  SingleInstance first(path_);
  ASSERT_EQ(first.Claim(), InstanceRole::kFirst);
  PlainWindow older, middle, newest, child, hidden;
  older.Create(nullptr, "older", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 10, 10, 200, 150);
  middle.Create(nullptr, "middle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 40, 40, 200, 150);
  newest.Create(nullptr, "newest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 70, 70, 200, 150);
  child.Create(newest, "child", WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50);
  hidden.Create(nullptr, "hidden", WS_OVERLAPPEDWINDOW, 0, 100, 100, 200, 150);
  ShowWindow(middle, SW_MINIMIZE);
  ShowWindow(newest, SW_MINIMIZE);
  ShowWindow(older, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return FocusedTopLevel() == older.GetHWND(); }));

  EXPECT_EQ(ClaimFromAnotherStart(path_), InstanceRole::kShownOther);

  EXPECT_FALSE(IsIconic(middle));
  EXPECT_FALSE(IsIconic(newest));
  EXPECT_TRUE(PumpUntil([&] { return FocusedTopLevel() == newest.GetHWND(); }));
  EXPECT_TRUE(IsWindowVisible(older));
  EXPECT_FALSE(IsWindowVisible(hidden));
}

TEST_F(SingleInstanceTest, SocketFileOfACrashedInstanceIsTakenOver) {
  // Bound and never listened on nor removed, as a crash leaves it.
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  ASSERT_TRUE(std::filesystem::exists(path_));

  SingleInstance first(path_);
  EXPECT_EQ(first.Claim(), InstanceRole::kFirst);
  EXPECT_EQ(ClaimFromAnotherStart(path_), InstanceRole::kShownOther);
}

TEST_F(SingleInstanceTest, StartAfterTheFirstEndedIsFirstAgain) {
  {
    SingleInstance first(path_);
    ASSERT_EQ(first.Claim(), InstanceRole::kFirst);
  }
  SingleInstance next(path_);
  EXPECT_EQ(next.Claim(), InstanceRole::kFirst);
}

TEST_F(SingleInstanceTest, InstanceThatHoldsTheLockButNeverAnswersIsNotReplaced) {
  const int lock = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(SingleInstance(path_).Claim(), InstanceRole::kOtherSilent);
  ::close(lock);
}

TEST_F(SingleInstanceTest, InstancesOfOtherRuntimeFoldersDoNotMeet) {
  const std::string otherPath = folder_ + "/other/orvik-player.socket";
  std::filesystem::create_directory(folder_ + "/other");
  SingleInstance first(path_);
  SingleInstance other(otherPath);
  EXPECT_EQ(first.Claim(), InstanceRole::kFirst);
  EXPECT_EQ(other.Claim(), InstanceRole::kFirst);
}

// Another user who made the lock first (in a folder both can write) and
// holds it keeps no instance of this user from starting.
TEST_F(SingleInstanceTest, AnotherUsersLockDoesNotStopTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a file of another user needs root";
  const int lock = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::fchown(lock, 65534, 65534), 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(SingleInstance(path_).Claim(), InstanceRole::kFirst);
  ::close(lock);
}

// Sets an environment variable for the life of the object; unset with nullptr.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* saved = std::getenv(name)) saved_ = saved;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The runtime folder, or without one the user's own state folder, made only
// the user's; the user id in the name.
TEST_F(SingleInstanceTest, NamedAfterTheRuntimeFolderOrAPrivateFolderAndTheUser) {
  const std::string tail = "/orvik-player-" + std::to_string(::getuid()) + ".socket";
  const ScopedVariable state("XDG_STATE_HOME", folder_.c_str());
  {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(SingleInstancePath("orvik-player"), "/run/user/4242" + tail);
  }
  for (const char* runtime : {"", static_cast<const char*>(nullptr)}) {
    const ScopedVariable unset("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(SingleInstancePath("orvik-player"), folder_ + "/orvik-player" + tail);
    EXPECT_EQ(std::filesystem::status(folder_ + "/orvik-player").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }
}

}  // namespace
