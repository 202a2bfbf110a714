// Started in the home folder (as a desktop entry starts it) or in "/", the
// client works in its data folder; started anywhere else, it stays there.
#include "app/work_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(WorkFolder, LeavesOnlyTheHomeFolderAndTheRoot) {
  const fs::path root = fs::temp_directory_path() / ("work-folder-" + std::to_string(getpid()));
  const fs::path home = root / "home";
  const fs::path elsewhere = root / "elsewhere";
  const fs::path data = root / "data";
  fs::create_directories(home);
  fs::create_directories(elsewhere);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);

  const struct {
    fs::path start;
    fs::path expected;
  } cases[] = {
      {elsewhere, elsewhere},
      {home, data / "orvik-player"},
      {home / ".", data / "orvik-player"},
      {"/", data / "orvik-player"},
  };
  for (const auto& c : cases) {
    fs::current_path(c.start);
    LeaveHomeFolder();
    EXPECT_TRUE(fs::equivalent(fs::current_path(), c.expected)) << c.start << " -> " << fs::current_path();
  }
  struct stat info {};
  ASSERT_EQ(stat((data / "orvik-player").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "settings and remembered accounts lie there";
  fs::current_path("/");
  fs::remove_all(root);
}

}  // namespace
