// The log file: lines appended, a file that would grow past its limit moved
// aside with the one before it, three files at most (also across runs that
// find a big file), private folders and files; and the program log in
// $XDG_STATE_HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/log_file.h"
#include "tests/store/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kLimit = 100;
constexpr int kKept = 2;

// A line of `bytes` bytes, newline included, all `letter` before it.
std::string Line(char letter, size_t bytes) { return std::string(bytes - 1, letter) + "\n"; }

// The files of `folder` with their bytes.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = FileBytes(entry.path().string());
  return files;
}

struct RotationCase {
  const char* what;
  std::map<std::string, std::string> before;  // files left by an earlier run
  std::vector<std::string> lines;             // written in this order
  std::map<std::string, std::string> after;
};

TEST(LogFile, KeepsTheCurrentFileAndTheTwoBeforeItEachWithinTheLimit) {
  const RotationCase cases[] = {
      {"lines up to the limit stay in one file",
       {},
       {Line('a', 30), Line('b', 30), Line('c', 40)},
       {{"t.log", Line('a', 30) + Line('b', 30) + Line('c', 40)}}},
      {"a line that would pass the limit starts a fresh file",
       {},
       {Line('a', 60), Line('b', 41)},
       {{"t.log", Line('b', 41)}, {"t.log.1", Line('a', 60)}}},
      {"a file an earlier run left too big is moved aside at the first line",
       {{"t.log", Line('x', 500)}},
       {Line('a', 10)},
       {{"t.log", Line('a', 10)}, {"t.log.1", Line('x', 500)}}},
      {"a file an earlier run left is filled up to the limit",
       {{"t.log", Line('x', 50)}},
       {Line('a', 50), Line('b', 10)},
       {{"t.log", Line('b', 10)}, {"t.log.1", Line('x', 50) + Line('a', 50)}}},
      {"three files are kept, older ones dropped",
       {{"t.log.1", Line('y', 80)}, {"t.log.2", Line('z', 80)}},
       {Line('a', 60), Line('b', 60), Line('c', 60)},
       {{"t.log", Line('c', 60)}, {"t.log.1", Line('b', 60)}, {"t.log.2", Line('a', 60)}}},
      {"a line longer than the limit goes whole into a file of its own",
       {},
       {Line('a', 30), Line('b', 150), Line('c', 10)},
       {{"t.log", Line('c', 10)}, {"t.log.1", Line('b', 150)}, {"t.log.2", Line('a', 30)}}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const auto& [name, bytes] : c.before) PutBytes(folder / name, bytes);
    LogFile log(folder.path() + ".", "t.log", kLimit, kKept);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Write(line));
    EXPECT_EQ(FilesOf(folder.path()), c.after);
  }
}

// A run after a run: each opens the file anew and counts what it holds.
TEST(LogFile, RunsAfterEachOtherShareTheLimit) {
  TempFolder folder;
  for (char run : {'a', 'b', 'c', 'd'}) {
    LogFile log(folder.path() + "logs", "t.log", kLimit, kKept);
    ASSERT_TRUE(log.Write(Line(run, 40)));
    ASSERT_TRUE(log.Write(Line(run, 40)));
  }
  EXPECT_EQ(FilesOf(folder / "logs"), (std::map<std::string, std::string>{{"t.log", Line('d', 40) + Line('d', 40)},
                                                                          {"t.log.1", Line('c', 40) + Line('c', 40)},
                                                                          {"t.log.2", Line('b', 40) + Line('b', 40)}}));
}

TEST(LogFile, FoldersAndFilesAreTheUsersAlone) {
  TempFolder folder;
  const mode_t saved = umask(0);
  {
    LogFile log(folder.path() + "state/orvik-player", "t.log", kLimit, kKept);
    ASSERT_TRUE(log.Write(Line('a', 10)));
    ASSERT_TRUE(log.Write(Line('b', 95)));  // a file made by rotating too
  }
  umask(saved);
  EXPECT_EQ(fs::status(folder / "state").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(folder / "state/orvik-player").permissions(), fs::perms::owner_all);
  for (const char* name : {"t.log", "t.log.1"}) {
    EXPECT_EQ(fs::status(folder / ("state/orvik-player/" + std::string(name))).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }

  // A file that others could read, from an earlier version or by hand, is closed to them.
  PutBytes(folder / "open.log", "");
  fs::permissions(folder / "open.log",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  LogFile open(folder.path().substr(0, folder.path().size() - 1), "open.log", kLimit, kKept);
  ASSERT_TRUE(open.Write(Line('a', 10)));
  EXPECT_EQ(fs::status(folder / "open.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LogFile, NoFolderNoLine) {
  TempFolder folder;
  PutBytes(folder / "plain", "a file, not a folder");
  LogFile log(folder.path() + "plain/logs", "t.log", kLimit, kKept);
  EXPECT_FALSE(log.Write(Line('a', 10)));
}

// The program log itself: in $XDG_STATE_HOME/orvik-player, warnings and
// errors only (without ORVIK_LOG=debug), each line with time, thread,
// level and part. The first line fixes the place for the process, so this
// is the one test of this program that writes it.
TEST(ProgramLog, WritesWarningsAndErrorsUnderXdgStateHome) {
  TempFolder state;
  ASSERT_EQ(std::getenv("ORVIK_LOG"), nullptr);
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);  // ends in "/"
  Log(LogLevel::kDebug, "test", "a detail");
  Log(LogLevel::kInfo, "test", "a note");
  Log(LogLevel::kWarning, "test", "a warning");
  Log(LogLevel::kError, "net", "an error\n");
  unsetenv("XDG_STATE_HOME");

  EXPECT_EQ(LogFolder(), state.path() + "orvik-player");
  EXPECT_EQ(LogFilePath(), state.path() + "orvik-player/orvik-player.log");
  const std::string log = FileBytes(LogFilePath());
  const std::regex expected(
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} worker warning test: a warning\n"
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} worker error net: an error\n");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

}  // namespace
