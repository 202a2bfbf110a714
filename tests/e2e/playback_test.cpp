// A lesson played as a student plays it: from the class page into the video
// window with its title in the caption and its row in the watch history; the
// close button closes the lesson first and the program only when pressed again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <sstream>
#include <string>

#include "net/http_client.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr const char* kLesson = "资金时间价值的计算及应用";  // class 3011's first lesson, a 100 s clip

// Pixels of the video window's screenshot that are neither black nor dark.
int BrightPixels(const std::string& file) {
  const QImage shot(QString::fromStdString(file));
  int bright = 0;
  for (int y = 0; y < shot.height(); y += 8) {
    for (int x = 0; x < shot.width(); x += 8) bright += QColor(shot.pixel(x, y)).value() > 64;
  }
  return bright;
}

TEST(EndToEnd, ALessonPlaysWithItsTitleAndEntersTheHistory) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click("class0", "goBtn#0");
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  player.Click("class1", "goBtn");  // the first lesson's play button

  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("media"); }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control(kMain, "playingtitle")["text"] == kLesson; }));
  EXPECT_TRUE(player.Control(kMain, "playingtitle")["visible"].asBool());
  const std::string shot = sandbox.root() + "video.png";
  EXPECT_TRUE(WaitUntil([&] {
    player.Ask("screenshot media " + shot);
    return BrightPixels(shot) > 100;
  })) << "no picture in the video window";
  EXPECT_FALSE(player.Control("media", "logo")["visible"].asBool());

  // The close button closes the lesson: the page comes back, the program stays.
  player.Click(kMain, "closebtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));
  EXPECT_TRUE(player.IsVisible("class1"));
  EXPECT_TRUE(player.Control(kMain, "logo")["visible"].asBool());

  // The watch history has the lesson at the top.
  player.Click(kMain, "kanguobtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("history"); }));
  EXPECT_EQ(player.Control("history", "label2")["text"], kLesson);

  // Played again from the history.
  player.Click("history", "btn0");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("media"); }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control(kMain, "playingtitle")["text"] == kLesson; }));
  player.Click(kMain, "closebtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));

  // Pressed again with no lesson open, the close button ends the program.
  player.Ask(std::string("click ") + kMain + " closebtn");
  const int status = player.process().Wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The lines libVLC wrote into the player's log, and those of them at error
// level (its warnings are the log's warnings: a media file's oddities).
struct LibVlcLines {
  int all = 0;
  std::string errors;  // a line each
};
LibVlcLines LibVlcLinesOf(const Sandbox& sandbox) {
  LibVlcLines lines;
  std::istringstream log(ReadFile(sandbox.home() + ".local/state/orvik-player/orvik-player.log"));
  for (std::string line; std::getline(log, line);) {
    if (line.find(" libvlc: ") == std::string::npos) continue;
    ++lines.all;
    if (line.find(" error libvlc: ") != std::string::npos) lines.errors += line + "\n";
  }
  return lines;
}

// Opens the class in row `classRow` of the class list and plays the lesson
// in row `row` of its page.
void PlayLessonOf(Player& player, int classRow, int row) {
  LogIn(player, "zhangsan", "qelo2024");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click("class0", "goBtn#" + std::to_string(classRow));
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  player.Click("class1", "goBtn#" + std::to_string(row));
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("player"); }));
}

// Class 3011: two editions, its first lesson a 100 s clip.
void PlayLessonOf3011(Player& player, int row) { PlayLessonOf(player, 0, row); }

std::string Title(Player& player) { return player.Control(kMain, "playingtitle")["text"].asString(); }

// libVLC finds its way to a lesson's stream and its pictures without an
// error on the way, so that an error in the log is a real one.
TEST(EndToEnd, ALessonsFirstPictureComesWithoutAnErrorFromLibVlc) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base(), {{"ORVIK_LOG", "debug"}});  // every libVLC line, each at its level
  PlayLessonOf3011(player, 0);
  const std::string shot = sandbox.root() + "video.png";
  ASSERT_TRUE(WaitUntil([&] {
    player.Ask("screenshot media " + shot);
    return BrightPixels(shot) > 100;
  })) << "no picture in the video window";

  const LibVlcLines lines = LibVlcLinesOf(sandbox);
  EXPECT_GT(lines.all, 0) << "libVLC's log does not reach the program's";
  EXPECT_EQ(lines.errors, "");
}

TEST(EndToEnd, TheControlBarPausesShowsTheTimesAndGoesToTheNextLesson) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf3011(player, 0);
  // The pause button shows once the player reports, the times once it knows the length.
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "totaltimelabel")["text"] == "00:01:40"; }));
  player.Click("player", "stopbtn");
  EXPECT_TRUE(player.Control("player", "playbtn")["visible"].asBool());
  EXPECT_FALSE(player.Control("player", "stopbtn")["visible"].asBool());
  player.Click("player", "playbtn");
  EXPECT_TRUE(player.Control("player", "stopbtn")["visible"].asBool());

  // Full screen: the main window fills the screen and the video its width;
  // leaving puts every window back.
  const Json::Value before = player.Window(kMain);
  player.Click("player", "fullscreenbtn");
  EXPECT_TRUE(player.Control("player", "exitfullscreenbtn")["visible"].asBool());
  EXPECT_FALSE(player.Control("player", "fullscreenbtn")["visible"].asBool());
  const Json::Value full = player.Window(kMain);
  EXPECT_EQ(full["x"], 0);
  EXPECT_EQ(full["y"], 0);
  EXPECT_EQ(player.Window("media")["width"], full["width"]);
  player.Click("player", "exitfullscreenbtn");
  const Json::Value after = player.Window(kMain);
  for (const char* member : {"x", "y", "width", "height"}) EXPECT_EQ(after[member], before[member]) << member;
  EXPECT_EQ(player.Window("media")["width"], before["width"]);
  EXPECT_TRUE(player.Control("player", "fullscreenbtn")["visible"].asBool());

  // Next, once the lesson has played a little.
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "nextbtn")["enabled"].asBool(); }));
  player.Click("player", "nextbtn");
  EXPECT_TRUE(WaitUntil([&] { return Title(player) == "技术方案经济效果评价"; })) << Title(player);
}

TEST(EndToEnd, TheRateAndClarityPopupsChangeThePlay) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf3011(player, 0);
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));

  player.Click("player", "ratebtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("playrate"); }));
  player.Click("playrate", "btn2");
  EXPECT_TRUE(WaitUntil([&] { return player.Window("playrate").isNull(); }));
  EXPECT_EQ(player.Control("player", "ratebtn")["text"], "1.8   ");

  // Another clarity plays the same lesson again, which plays on.
  player.Click("player", "claritybtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("playversion"); }));
  player.Click("playversion", "btn1");
  EXPECT_TRUE(WaitUntil([&] { return player.Window("playversion").isNull(); }));
  EXPECT_EQ(Title(player), kLesson);
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  EXPECT_TRUE(player.Control("player", "claritybtn")["visible"].asBool());
}

TEST(EndToEnd, WithAutoPlayOnTheNextLessonFollowsTheEnd) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf3011(player, 2);  // a 2 s lesson, auto-play on by default
  ASSERT_TRUE(WaitUntil([&] { return Title(player) == "财务会计基础"; })) << Title(player);
  EXPECT_TRUE(WaitUntil([&] { return Title(player) == "成本与费用"; })) << Title(player);
}

TEST(EndToEnd, ARefusedPurchaseEndsTheSessionWithItsMessage) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  LogIn(player, "zhangsan", "qelo2024");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class0"); }));
  player.Click("class0", "goBtn#2");  // class 3013, whose purchase the service no longer accepts
  ASSERT_TRUE(WaitUntil([&] { return ClassPageShown(player); }));
  player.Click("class1", "goBtn");
  EXPECT_TRUE(WaitUntil([&] { return player.IsVisible("login"); }));
  EXPECT_FALSE(player.IsVisible(kMain));
}

TEST(EndToEnd, TheStudyLogEndsTheSessionWhenTheAccountLogsInElsewhere) {
  Sandbox sandbox;
  School school(sandbox);
  // A report every 1,000 ticks of 1 ms instead of 300 ms.
  Player player(sandbox, school.base(), {{"ORVIK_STUDY_LOG_TICK_MS", "1"}});
  PlayLessonOf3011(player, 0);
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  // The same account logs in somewhere else: the service ends this session.
  std::string body;
  HttpGetToFile(school.base() + "/account/login?username=zhangsan&pwd=qelo2024", sandbox.root() + "elsewhere.txt", 0,
                &body);
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("otherlogin"); }));
  player.Click("otherlogin", "guanbi");
  EXPECT_TRUE(WaitUntil([&] { return player.IsVisible("login"); }));
  EXPECT_FALSE(player.IsVisible(kMain));
  EXPECT_FALSE(player.IsVisible("media"));
}

// Seconds of "hh:mm:ss".
int Seconds(const Json::Value& text) {
  int h = 0, m = 0, sec = 0;
  return std::sscanf(text.asCString(), "%d:%d:%d", &h, &m, &sec) == 3 ? h * 3600 + m * 60 + sec : -1;
}

TEST(EndToEnd, ThePlayerAnswersItsKeys) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf3011(player, 0);
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  const auto press = [&](const char* key) { player.Ask(std::string("key ") + kMain + " " + key); };
  const auto shown = [&](const char* name) { return player.Control("player", name)["visible"].asBool(); };

  press("Space");
  EXPECT_TRUE(shown("playbtn"));
  press("Space");
  EXPECT_TRUE(shown("stopbtn"));

  // Right: ten seconds on; Left: back again.
  ASSERT_TRUE(WaitUntil([&] { return Seconds(player.Control("player", "timelabel")["text"]) >= 1; }));
  const int before = Seconds(player.Control("player", "timelabel")["text"]);
  press("Right");
  EXPECT_TRUE(WaitUntil([&] { return Seconds(player.Control("player", "timelabel")["text"]) >= before + 10; }));
  press("Left");
  EXPECT_TRUE(WaitUntil([&] { return Seconds(player.Control("player", "timelabel")["text"]) < before + 10; }));

  // Down and Up: the slider and the player's own volume move by ten.
  const int volume = player.Control("player", "volumeslider")["value"].asInt();
  press("Down");
  EXPECT_EQ(player.Control("player", "volumeslider")["value"].asInt(), volume - 10);
  EXPECT_TRUE(WaitUntil([&] {
    return player.Control("player", "volumeslider")["userdata"] == std::to_string(volume - 10);
  })) << player.Control("player", "volumeslider")["userdata"].asString();

  // "]" one rate step faster, as the player plays it.
  press("BracketRight");
  EXPECT_EQ(player.Control("player", "ratebtn")["text"], "1.2   ");
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "ratebtn")["userdata"] == "1.2   "; }));

  // F and Esc: full screen on and off.
  press("f");
  EXPECT_TRUE(shown("exitfullscreenbtn"));
  press("Escape");
  EXPECT_TRUE(shown("fullscreenbtn"));

  // Page Down and Page Up: next and previous lesson, at the rate and volume chosen.
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "nextbtn")["enabled"].asBool(); }));
  press("PageDown");
  EXPECT_TRUE(WaitUntil([&] { return Title(player) == "技术方案经济效果评价"; })) << Title(player);
  EXPECT_EQ(player.Control("player", "ratebtn")["text"], "1.2   ");
  EXPECT_TRUE(WaitUntil([&] {
    return player.Control("player", "stopbtn")["visible"].asBool() &&
           player.Control("player", "ratebtn")["userdata"] == "1.2   " &&
           player.Control("player", "volumeslider")["userdata"] == std::to_string(volume - 10);
  }));
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "prebtn")["enabled"].asBool(); }));
  press("PageUp");
  EXPECT_TRUE(WaitUntil([&] { return Title(player) == kLesson; })) << Title(player);
}

TEST(EndToEnd, ALessonContinuesWhereItWasLeft) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf3011(player, 0);
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  const auto played = [&] { return Seconds(player.Control("player", "timelabel")["text"]); };
  for (int i = 0; i < 4; ++i) player.Ask(std::string("key ") + kMain + " Right");
  ASSERT_TRUE(WaitUntil([&] { return played() >= 40; })) << played();
  player.Click(kMain, "closebtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));

  // The history shows how far it was watched.
  player.Click(kMain, "kanguobtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("history"); }));
  const std::string watched = player.Control("history", "watched")["text"].asString();
  EXPECT_EQ(watched.rfind("已看 00:4", 0), 0u) << watched;
  EXPECT_NE(watched.find(" / 01:40"), std::string::npos) << watched;

  // Played again, it continues there and says so; "从头播放" starts it over.
  player.Click("history", "btn0");
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "resumelabel")["visible"].asBool(); }));
  const std::string note = player.Control("player", "resumelabel")["text"].asString();
  EXPECT_EQ(note.rfind("从 00:4", 0), 0u) << note;
  EXPECT_TRUE(WaitUntil([&] { return played() >= 40; })) << played();
  player.Click("player", "frombeginbtn");
  EXPECT_FALSE(player.Control("player", "resumelabel")["visible"].asBool());
  EXPECT_TRUE(WaitUntil([&] { return played() < 20; })) << played();
}

TEST(EndToEnd, TheFirstAndLastLessonsAndTheEndLeadNowhereElse) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf3011(player, 0);
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "nextbtn")["enabled"].asBool(); }));
  // The first lesson has no previous one: the button stays off and the key changes nothing.
  EXPECT_FALSE(player.Control("player", "prebtn")["enabled"].asBool());
  player.Ask(std::string("key ") + kMain + " PageUp");
  EXPECT_EQ(Title(player), kLesson);
  EXPECT_TRUE(player.Control("player", "stopbtn")["visible"].asBool());

  // Full screen ends with the lesson: "目录" leaves both.
  const Json::Value before = player.Window(kMain);
  player.Click("player", "fullscreenbtn");
  player.Click("player", "catalogbtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));
  EXPECT_TRUE(player.IsVisible("class1"));
  EXPECT_FALSE(player.IsVisible("playerbarplus"));
  const Json::Value after = player.Window(kMain);
  for (const char* member : {"x", "y", "width", "height"}) EXPECT_EQ(after[member], before[member]) << member;
  player.Click("class1", "goBtn");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("media"); }));
  EXPECT_TRUE(player.Control("player", "fullscreenbtn")["visible"].asBool());
  EXPECT_FALSE(player.Control("player", "exitfullscreenbtn")["visible"].asBool());
}

TEST(EndToEnd, WithAutoPlayOnTheLastLessonStaysAtItsEndPaused) {
  Sandbox sandbox;
  School school(sandbox);
  Player player(sandbox, school.base());
  PlayLessonOf(player, 1, 5);  // class 3012's last lesson, a 4 s clip
  ASSERT_TRUE(WaitUntil([&] { return player.Control("player", "stopbtn")["visible"].asBool(); }));
  const std::string last = Title(player);
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "bofangtiaoslider")["value"].asInt() == 1000; }));
  EXPECT_TRUE(player.IsVisible("media"));
  EXPECT_EQ(Title(player), last);
  EXPECT_TRUE(player.Control("player", "playbtn")["visible"].asBool());
  EXPECT_TRUE(player.Control("player", "playbtn")["enabled"].asBool());
  // Play starts it over.
  player.Click("player", "playbtn");
  EXPECT_TRUE(WaitUntil([&] { return player.Control("player", "bofangtiaoslider")["value"].asInt() < 1000; }));

  // The close button closes the video page even with no player left.
  player.Click(kMain, "closebtn");
  ASSERT_TRUE(WaitUntil([&] { return !player.IsVisible("media"); }));
  EXPECT_TRUE(player.IsVisible("class1"));
}

}  // namespace
}  // namespace e2e
