// A lesson played as a student plays it: from the class page into the video
// window with its title in the caption and its row in the watch history; the
// close button closes the lesson first and the program only when pressed again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <string>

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
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("class1"); }));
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

  // Pressed again with no lesson open, the close button ends the program.
  player.Ask(std::string("click ") + kMain + " closebtn");
  const int status = player.process().Wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace e2e
