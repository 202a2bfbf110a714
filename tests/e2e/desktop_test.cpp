// The client on a student's desktop, on a private session bus with a mock
// screen saver and notification server: one screen saver hold while a
// lesson plays and none once it stops; the desktop's player controls
// (playerctl over MPRIS2) read and drive the control bar; a download that
// finishes out of view is announced once, and the announcement's "播放"
// plays it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/e2e/desktop_bus.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr const char* kLesson = "资金时间价值的计算及应用";  // class 3011's first lesson, a 100 s clip
constexpr const char* kNextLesson = "技术方案经济效果评价";
// Longer than the client waits after a lesson stopped before it lets the
// screen saver go: what a switch must not set off.
constexpr auto kLetGoSettles = std::chrono::milliseconds(1500);

std::string PlayerCtl(const DesktopBus& bus, const std::string& what) {
  return bus.Run({"/usr/bin/playerctl", "--player=orvikplayer", what});
}

std::string MetadataOf(const DesktopBus& bus, const std::string& key) {
  return bus.Run({"/usr/bin/playerctl", "--player=orvikplayer", "metadata", key});
}

int Seconds(const Json::Value& text) {
  int h = 0, m = 0, sec = 0;
  return std::sscanf(text.asCString(), "%d:%d:%d", &h, &m, &sec) == 3 ? h * 3600 + m * 60 + sec : -1;
}

// Holds taken and given back so far.
struct Holds {
  size_t taken;
  size_t givenBack;
  bool operator==(const Holds&) const = default;
};
Holds HoldsOf(const DesktopBus& bus) {
  return {bus.ScreenSaverCalls("Inhibit").size(), bus.ScreenSaverCalls("UnInhibit").size()};
}

// A student logged in on the private bus, with class 3011's page open.
template <IdleService kIdle>
class DesktopSession : public ::testing::Test {
 protected:
  void SetUp() override {
    LogIn(player, "zhangsan", "qelo2024");
    ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
    player.Click("class0", "goBtn#0");
    ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  }

  Sandbox sandbox;
  School school{sandbox};
  DesktopBus bus{sandbox, kIdle};
  Player player{sandbox, school.base(), bus.Environment()};
};
using DesktopEndToEnd = DesktopSession<IdleService::kScreenSaver>;
using DesktopWithoutScreenSaver = DesktopSession<IdleService::kPortal>;

TEST_F(DesktopEndToEnd, OneScreenSaverHoldWhileALessonPlaysAndTheDesktopsControlsDriveIt) {
  EXPECT_EQ(PlayerCtl(bus, "status"), "Stopped");
  EXPECT_EQ(HoldsOf(bus), (Holds{0, 0}));

  player.Click("class1", "goBtn");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  ASSERT_TRUE(WaitUntil([&] { return HoldsOf(bus) == Holds{1, 0}; })) << ReadFile(sandbox.root() + "screensaver.log");
  EXPECT_NE(bus.ScreenSaverCalls("Inhibit")[0].find(R"("Qelo网校" "正在播放课程")"), std::string::npos);
  EXPECT_EQ(PlayerCtl(bus, "status"), "Playing");
  EXPECT_EQ(MetadataOf(bus, "xesam:title"), kLesson);
  EXPECT_EQ(MetadataOf(bus, "xesam:album"), "建设工程经济");
  EXPECT_TRUE(WaitUntil([&] { return MetadataOf(bus, "mpris:length") == "100000000"; }))
      << MetadataOf(bus, "mpris:length");

  // The position is the bar's.
  ASSERT_TRUE(WaitUntil([&] { return Seconds(player.Control("player", "timelabel")["text"]) >= 2; }));
  const double position = std::atof(PlayerCtl(bus, "position").c_str());
  EXPECT_NEAR(position, Seconds(player.Control("player", "timelabel")["text"]), 2.0);

  // play-pause pauses the bar and lets the screen saver go; again plays and holds it again.
  bus.Run({"/usr/bin/playerctl", "--player=orvikplayer", "play-pause"});
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "playbtn")["visible"].asBool(); }));
  EXPECT_EQ(PlayerCtl(bus, "status"), "Paused");
  EXPECT_TRUE(WaitUntil([&] { return HoldsOf(bus) == Holds{1, 1}; }));
  bus.Run({"/usr/bin/playerctl", "--player=orvikplayer", "play-pause"});
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  EXPECT_TRUE(WaitUntil([&] { return HoldsOf(bus) == Holds{2, 1}; }));

  // next switches the lesson under the one hold.
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "nextbtn")["enabled"].asBool(); }));
  bus.Run({"/usr/bin/playerctl", "--player=orvikplayer", "next"});
  EXPECT_TRUE(WaitUntil([&] { return player.Control(kMain, "playingtitle")["text"] == kNextLesson; }));
  EXPECT_TRUE(WaitUntil([&] { return MetadataOf(bus, "xesam:title") == kNextLesson; }));
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  std::this_thread::sleep_for(kLetGoSettles);
  EXPECT_EQ(HoldsOf(bus), (Holds{2, 1}));

  // Leaving the lesson lets go; the controls say so.
  player.Click("player", "catalogbtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));
  EXPECT_TRUE(WaitUntil([&] { return HoldsOf(bus) == Holds{2, 2}; }));
  EXPECT_EQ(PlayerCtl(bus, "status"), "Stopped");
  // Every cookie given back is one that was given.
  EXPECT_NE(bus.ScreenSaverCalls("UnInhibit")[0].find("UnInhibit 1"), std::string::npos);
  EXPECT_NE(bus.ScreenSaverCalls("UnInhibit")[1].find("UnInhibit 2"), std::string::npos);

  // With nothing playing, play-pause does nothing and says so.
  EXPECT_NE(bus.Run({"/usr/bin/playerctl", "--player=orvikplayer", "play-pause"}), "");
  EXPECT_FALSE(player.IsVisible("media"));
  EXPECT_EQ(HoldsOf(bus), (Holds{2, 2}));
}

TEST_F(DesktopEndToEnd, SigtermWhileALessonPlaysGivesTheHoldBack) {
  player.Click("class1", "goBtn");
  ASSERT_TRUE(WaitUntil([&] { return HoldsOf(bus) == Holds{1, 0}; }));
  player.process().Stop();
  const int status = player.process().Wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(HoldsOf(bus), (Holds{1, 1}));
}

TEST_F(DesktopWithoutScreenSaver, TheDesktopPortalHoldsTheScreenWhileALessonPlays) {
  player.Click("class1", "goBtn");
  ASSERT_TRUE(WaitUntil([&] { return bus.ScreenSaverCalls("Inhibit").size() == 1; }))
      << ReadFile(sandbox.root() + "screensaver.log");
  EXPECT_NE(bus.ScreenSaverCalls("Inhibit")[0].find(R"(Inhibit "" 8 {"reason": "正在播放课程"})"), std::string::npos)
      << bus.ScreenSaverCalls("Inhibit")[0];  // the idle flag
  player.Click("player", "catalogbtn");
  EXPECT_TRUE(WaitUntil([&] { return bus.ScreenSaverCalls("Close").size() == 1; }));
  EXPECT_EQ(bus.ScreenSaverCalls("Inhibit").size(), 1u);
}

TEST_F(DesktopEndToEnd, ADownloadFinishedOutOfViewIsAnnouncedAndItsPlayActionPlaysIt) {
  // Downloaded from the class page: the downloads page is not in view.
  player.Click("class1", "downloadBtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
  player.Click("querenxiazai", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return bus.NotificationCalls("Notify").size() == 1; }));
  const std::string notice = bus.NotificationCalls("Notify")[0];
  EXPECT_NE(notice.find(R"("Qelo网校" 0 "orvik-player" "下载完成" "建设工程经济：资金时间价值的计算及应用")"),
            std::string::npos)
      << notice;
  EXPECT_NE(notice.find(R"(["play", "播放"])"), std::string::npos) << notice;

  // Its "播放" plays the lesson from its file.
  bus.InvokeAction(1, "play");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("media"); }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control(kMain, "playingtitle")["text"] == kLesson; }));
  EXPECT_FALSE(player.Control("player", "downloadbtn")["visible"].asBool());  // from the file, not the stream
  player.Click("player", "catalogbtn");

  // Another lesson that finishes while the student looks at the downloads page is not announced.
  // Slow enough (281 kB at 20 kB/s) that the downloads page shows before it finishes.
  school.SetFaults(R"({"path": "/media/", "bandwidth": 20000})");
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  player.Click("class1", "downloadBtn#1");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("querenxiazai"); }));
  player.Click("querenxiazai", "guanbi");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("class1", "progress0#1")["value"].asInt() > 0; }));
  player.Click(kMain, "bendikechengbtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("downloadpanel"); }));
  school.SetFaults("{}");
  ASSERT_TRUE(WaitUntil([&] {
    return !FindFileNamed(sandbox.home(), "52002").empty() && FindFileNamed(sandbox.home(), "52002.dl.cfg").empty();
  }));
  std::this_thread::sleep_for(kLetGoSettles);
  EXPECT_EQ(bus.NotificationCalls("Notify").size(), 1u);
}

}  // namespace
}  // namespace e2e
