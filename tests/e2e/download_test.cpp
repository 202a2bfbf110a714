// Lessons downloaded as a student downloads them: from the class page with a
// moving progress bar, listed under "本地课程", played with no network,
// deleted with their files; and an unfinished download that continues from
// where it stopped after the program was closed and started again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr const char* kLesson = "资金时间价值的计算及应用";  // class 3011's first lesson, lesson id 52001
constexpr const char* kLessonFile = "52001";
// Its default clarity ("1") as the school serves it.
const std::string kServedFile = std::string(ORVIK_SCHOOL_MEDIA) + "long-1.mp4";

// The downloaded file of a lesson in the player's data folders; empty when none.
std::string DownloadedFile(const Sandbox& sandbox, const std::string& name) {
  return FindFileNamed(sandbox.home(), name);
}

void OpenClass3011(Player& player) {
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click("class0", "goBtn#0");
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
}

// Downloads the first lesson of class 3011 slowly enough to watch.
void StartSlowDownload(School& school, Player& player) {
  school.SetFaults(R"({"path": "/media/", "bandwidth": 40000})");
  OpenClass3011(player);
  player.Click("class1", "downloadBtn");
  // A new lesson is confirmed once.
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
  player.Click("querenxiazai", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("class1", "progress0")["value"].asInt() > 0; }));
  EXPECT_TRUE(player.Control("class1", "progress0")["visible"].asBool());
  EXPECT_FALSE(player.Control("class1", "downloadBtn")["visible"].asBool());
}

TEST(EndToEnd, ALessonDownloadsPlaysOfflineAndIsDeletedWithItsFile) {
  Sandbox sandbox;
  School school(sandbox);
  {
    Player player(sandbox, school.base());
    LogIn(player, "zhangsan", "qelo2024");
    StartSlowDownload(school, player);
    school.SetFaults("{}");
    ASSERT_TRUE(WaitUntil([&] { return player.Control("class1", "downloadedBtn")["visible"].asBool(); }));
    EXPECT_FALSE(player.Control("class1", "progress0")["visible"].asBool());
    const std::string file = DownloadedFile(sandbox, kLessonFile);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(ReadFile(file), ReadFile(kServedFile));
    EXPECT_TRUE(DownloadedFile(sandbox, std::string(kLessonFile) + ".dl.cfg").empty());

    // "本地课程" lists it under its class and chapter.
    player.Click(kMain, "bendikechengbtn");
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
    EXPECT_EQ(player.Control("downloadpanel", "label0#0")["text"], "建设工程经济");
    EXPECT_EQ(player.Control("downloadpanel", "label0#2")["text"], kLesson);
    player.Click(kMain, "userquitbtn");
  }

  // Offline, with the school gone: the lesson plays from its file.
  school.Stop();
  Player player(sandbox, school.base());
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("login"); }));
  player.Retype("login", "accountedit", "zhangsan");
  player.Retype("login", "pwdedit", "qelo2024");
  player.Click("login", "lixiandenglu");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  player.Click("downloadpanel", "gobtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("media"); }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control(kMain, "playingtitle")["text"] == kLesson; }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); })) << "the file plays";
  // Offline there is no playlist to move in, and a file has no other clarity.
  EXPECT_FALSE(player.Control("player", "nextbtn")["visible"].asBool());
  EXPECT_FALSE(player.Control("player", "prebtn")["visible"].asBool());
  EXPECT_FALSE(player.Control("player", "claritybtn")["visible"].asBool());
  player.Click(kMain, "closebtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));

  // Offline the watch history plays a downloaded lesson from its file.
  player.Click(kMain, "kanguobtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("history"); }));
  EXPECT_TRUE(player.Control("history", "btn0")["enabled"].asBool());

  // Deleted: confirmed, the row and its headers go, and so does the file.
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  player.Click("downloadpanel", "delbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("deldownload"); }));
  player.Click("deldownload", "queding");
  EXPECT_TRUE(WaitUntil([&] { return DownloadedFile(sandbox, kLessonFile).empty(); }));
  EXPECT_TRUE(player.Control("downloadpanel", "gobtn").isMember("error"));
  // Deleted, it cannot play offline any more.
  player.Click(kMain, "kanguobtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("history"); }));
  EXPECT_FALSE(player.Control("history", "btn0")["enabled"].asBool());
}

TEST(EndToEnd, ADownloadSaysWhyItStoppedAndALostFileIsDownloadedAgain) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  // The school has no video for the lesson: the row says so and can start again.
  school.SetFaults(R"({"path": "/media/", "status": 404})");
  OpenClass3011(player);
  player.Click("class1", "downloadBtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
  player.Click("querenxiazai", "guanbi");
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  player.Click("downloadpanel", "zhengzaixiazai");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("downloadpanel", "label1")["text"] == "没有可下载的视频"; }));
  EXPECT_TRUE(player.Control("downloadpanel", "startbtn")["visible"].asBool());
  school.SetFaults("{}");
  player.Click("downloadpanel", "startbtn");
  ASSERT_TRUE(WaitUntil([&] {
    return DownloadedFile(sandbox, kLessonFile) != "" &&
           ReadFile(DownloadedFile(sandbox, kLessonFile)) == ReadFile(kServedFile) &&
           DownloadedFile(sandbox, std::string(kLessonFile) + ".dl.cfg").empty();
  }));

  // The file removed by hand: both pages say so and offer the download again.
  std::filesystem::remove(DownloadedFile(sandbox, kLessonFile));
  player.Click(kMain, "kechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("downloadpanel", "lostnote")["visible"].asBool(); }));
  EXPECT_EQ(player.Control("downloadpanel", "lostnote")["text"], "文件已丢失");
  EXPECT_FALSE(player.Control("downloadpanel", "gobtn")["visible"].asBool());
  player.Click(kMain, "kechengbtn");
  OpenClass3011(player);
  ASSERT_TRUE(WaitUntil([&] { return player.Control("class1", "lostnote")["visible"].asBool(); }));
  EXPECT_TRUE(player.Control("class1", "downloadBtn")["visible"].asBool());
  EXPECT_FALSE(player.Control("class1", "downloadedBtn")["visible"].asBool());

  player.Click("class1", "downloadBtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
  player.Click("querenxiazai", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("class1", "downloadedBtn")["visible"].asBool(); }));
  EXPECT_FALSE(player.Control("class1", "lostnote")["visible"].asBool());
  EXPECT_EQ(ReadFile(DownloadedFile(sandbox, kLessonFile)), ReadFile(kServedFile));
}

TEST(EndToEnd, AnUnfinishedDownloadContinuesAfterARestart) {
  Sandbox sandbox;
  School school(sandbox);
  std::uintmax_t before = 0;
  {
    Player player(sandbox, school.base());
    LogIn(player, "zhangsan", "qelo2024");
    StartSlowDownload(school, player);
    // Closed in the middle: the program saves the unfinished download and ends.
    player.Ask(std::string("click ") + kMain + " closebtn");
    const int status = player.process().Wait();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string file = DownloadedFile(sandbox, kLessonFile);
    ASSERT_FALSE(file.empty());
    before = std::filesystem::file_size(file);
  }
  school.SetFaults("{}");
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  // The unfinished tab lists it paused, with the progress it had.
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  player.Click("downloadpanel", "zhengzaixiazai");
  EXPECT_EQ(player.Control("downloadpanel", "label1")["text"], "暂停下载");
  EXPECT_GT(player.Control("downloadpanel", "progress0")["value"].asInt(), 0);
  player.Click("downloadpanel", "startbtn");
  // It continues and moves to the finished downloads, identical to the school's file.
  EXPECT_TRUE(WaitUntil([&] { return DownloadedFile(sandbox, std::string(kLessonFile) + ".dl.cfg").empty(); }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control("downloadpanel", "startbtn").isMember("error"); }));
  EXPECT_EQ(ReadFile(DownloadedFile(sandbox, kLessonFile)), ReadFile(kServedFile));
  EXPECT_GT(before, 0u);
}

// SIGTERM (the desktop session ends, kill) ends the program as closing the
// main window does, also with a modal window or a lesson open and a second
// signal on the way: the transfer stops, the unfinished download is saved
// with the bytes on disk, and the program ends with code 0.
TEST(EndToEnd, SigtermEndsTheProgramAsItsCloseWithTheUnfinishedDownloadSaved) {
  const struct {
    const char* open;  // the window open when the signal comes
    const char* className;
    const char* button;
    const char* shown;  // the window it opens
  } cases[] = {
      {"the settings, a modal window", kMain, "shezhi", "config"},
      // Slowed like the download, the lesson opens and waits for its stream.
      {"a lesson", "class1", "goBtn", "media"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    Sandbox sandbox;
    School school(sandbox);
    Player player(sandbox, school.base());
    LogIn(player, "zhangsan", "qelo2024");
    StartSlowDownload(school, player);
    player.Click(c.className, c.button);
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible(c.shown); }));
    ::kill(player.process().pid(), SIGTERM);
    ::kill(player.process().pid(), SIGTERM);
    const int status = player.process().Wait();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string file = DownloadedFile(sandbox, kLessonFile);
    ASSERT_FALSE(file.empty());
    const std::uintmax_t onDisk = std::filesystem::file_size(file);
    const Json::Value records = ReadStoredFile(sandbox, FindFileNamed(sandbox.home(), "downloadingarr"));
    ASSERT_EQ(records.size(), 1u) << records.toStyledString();
    const Json::Value& record = records[0];
    EXPECT_EQ(record["courseid"], kLessonFile);
    EXPECT_EQ(record["totalsize"], std::to_string(std::filesystem::file_size(kServedFile)));
    const long long saved = std::stoll(record["currentsize"].asString());
    EXPECT_GT(saved, 0);
    EXPECT_LE(static_cast<std::uintmax_t>(saved), onDisk);
    const Json::Value tree = ReadStoredFile(sandbox, FindFileNamed(sandbox.home(), "downloading"));
    const Json::Value& leaf = tree[record["classid"].asString()][record["chapterid"].asString()][kLessonFile];
    EXPECT_EQ(leaf["currentsize"], record["currentsize"]);
    EXPECT_EQ(leaf["totalsize"], record["totalsize"]);
  }
}

TEST(EndToEnd, TheControlBarDownloadsTheLessonPlayedFromTheHistory) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  OpenClass3011(player);
  player.Click("class1", "goBtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("media"); }));
  player.Click(kMain, "closebtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));
  // A history entry names no file: the download still gets one in the user's folder.
  player.Click(kMain, "kanguobtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("history"); }));
  player.Click("history", "btn0");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "downloadbtn")["visible"].asBool(); }));
  player.Click("player", "downloadbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
  player.Click("querenxiazai", "guanbi");
  EXPECT_TRUE(WaitUntil([&] {
    const std::string file = DownloadedFile(sandbox, kLessonFile);
    return !file.empty() && ReadFile(file) == ReadFile(kServedFile);
  }));
  EXPECT_TRUE(WaitUntil([&] { return DownloadedFile(sandbox, std::string(kLessonFile) + ".dl.cfg").empty(); }));
}

}  // namespace
}  // namespace e2e
