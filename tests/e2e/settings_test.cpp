// The settings window opened from the main window ("shezhi"): the download
// count, default clarity and auto-play chosen and kept in "config.txt"; and a
// new data folder, after which the program ends and the next start works
// in the new folder, without the old folder's downloads.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr const char* kLessonFile = "52001";  // class 3011's first lesson

void OpenSettings(Player& player) {
  player.Click(kMain, "shezhi");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("config"); }));
}

// Whether a file of that name lies anywhere under `folder`.
bool HoldsFile(const std::string& folder, const std::string& name) { return !FindFileNamed(folder, name).empty(); }

TEST(EndToEnd, SettingsChosenInTheWindowAreKeptInConfigTxt) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  OpenSettings(player);

  player.Click("config", "xiazairenwushu");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("tasknum"); }));
  player.Click("tasknum", "btn4");
  EXPECT_TRUE(WaitUntil([&] { return player.Control("config", "xiazairenwushu")["text"] == "6  "; }));
  EXPECT_TRUE(WaitUntil([&] { return !player.IsVisible("tasknum"); }));
  player.Click("config", "option00");
  player.Click("config", "option11");
  player.Click("config", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("config"); }));

  const Json::Value config = ReadStoredDocument(sandbox, "config.txt");
  EXPECT_EQ(config["renwushuliang"], "6");
  EXPECT_EQ(config["morenxiazaiqingxidu"], "2");
  EXPECT_EQ(config["zidongbofang"], "0");

  // Opened again, the window shows them.
  OpenSettings(player);
  EXPECT_EQ(player.Control("config", "xiazairenwushu")["text"], "6  ");
  EXPECT_TRUE(player.Control("config", "option00")["selected"].asBool());
  EXPECT_TRUE(player.Control("config", "option11")["selected"].asBool());
  player.Click("config", "guanbi");
}

// How many rows of the unfinished downloads say `state`.
int RowsSaying(Player& player, const std::string& state) {
  int count = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string name = i == 0 ? "label1" : "label1#" + std::to_string(i);
    count += player.Control("downloadpanel", name)["text"] == state;
  }
  return count;
}

TEST(EndToEnd, RaisingTheTaskCountStartsAWaitingDownloadAtOnce) {
  Sandbox sandbox;
  School school(sandbox);
  school.SetFaults(R"({"path": "/media/", "bandwidth": 40000})");
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click("class0", "goBtn#0");
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  // Two lessons at one transfer at a time: one of them waits.
  for (const char* button : {"downloadBtn", "downloadBtn#1"}) {
    player.Click("class1", button);
    if (WaitUntil([&] { return player.IsVisible("querenxiazai"); }, std::chrono::seconds(2)))
      player.Click("querenxiazai", "guanbi");
  }
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  player.Click("downloadpanel", "zhengzaixiazai");
  ASSERT_TRUE(WaitUntil([&] { return RowsSaying(player, "等待下载") == 1; }));

  OpenSettings(player);
  EXPECT_EQ(player.Control("config", "xiazairenwushu")["text"], "1  ");
  player.Click("config", "xiazairenwushu");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("tasknum"); }));
  player.Click("tasknum", "btn2");
  player.Click("config", "guanbi");
  EXPECT_TRUE(WaitUntil([&] { return RowsSaying(player, "正在下载") == 2; }));
  EXPECT_EQ(RowsSaying(player, "等待下载"), 0);
}

TEST(EndToEnd, ANewDataFolderEndsTheProgramAndTheNextStartWorksInIt) {
  Sandbox sandbox;
  School school(sandbox);
  const std::string newRoot = sandbox.root() + "lessons/";
  {
    Player player(sandbox, school.base(), {{"ORVIK_TEST_FOLDER_CHOICE", sandbox.root() + "lessons"}});
    LogIn(player, "zhangsan", "qelo2024");
    // A lesson downloaded into the old folder.
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
    player.Click("class0", "goBtn#0");
    ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
    player.Click("class1", "downloadBtn");
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
    player.Click("querenxiazai", "guanbi");
    ASSERT_TRUE(WaitUntil([&] { return player.Control("class1", "downloadedBtn")["visible"].asBool(); }));
    ASSERT_TRUE(HoldsFile(sandbox.home(), kLessonFile));

    OpenSettings(player);
    player.Click("config", "genggaimulu");
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("changedir"); }));
    player.Ask("click changedir queding");
    const int status = player.process().Wait();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(ReadStoredDocument(sandbox, "config.txt")["yonghulujing"], newRoot);

  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  EXPECT_TRUE(player.Control("downloadpanel", "label0#0").isMember("error")) << "no finished download listed";
  player.Click("downloadpanel", "zhengzaixiazai");
  EXPECT_TRUE(player.Control("downloadpanel", "label0#0").isMember("error")) << "no unfinished download listed";
  // The user's folder is in the new root; the old root keeps its lesson.
  EXPECT_FALSE(std::filesystem::is_empty(newRoot));
  EXPECT_FALSE(HoldsFile(newRoot, kLessonFile));
  EXPECT_TRUE(HoldsFile(sandbox.home(), kLessonFile));
}

}  // namespace
}  // namespace e2e
