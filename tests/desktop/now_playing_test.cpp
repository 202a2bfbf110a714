/*
 * Checks how LessonShown puts together what a desktop player display needs: title and album from
 * the lesson, artist looked up in the class page's detail, art from the cover file. A part that
 * cannot be found stays empty while the title remains. LessonTrackId is checked by itself, for ids
 * that can and cannot become an object path.
 */
#include "desktop/now_playing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/documents.h"

namespace {

// A class page's course detail: class 3011 with two teachers.
Json::Value ClassDetail() {
  // The ids are numbers here but strings in Lesson below, so a match has to work across both
  // types.
  Json::Value detail;
  EXPECT_TRUE(ParseDocumentText(R"({"list": [{"myClassId": 3011, "myClassName": "建设工程经济",
      "teacherDetail": [{"teacherId": 7, "teacherName": "王老师"}, {"teacherId": 8, "teacherName": "李老师"}]}]})",
                                detail));
  return detail;
}

Json::Value Lesson(const std::string& classid, const std::string& teacherid) {
  Json::Value lesson;
  lesson["courseid"] = "52001";
  lesson["coursename"] = "资金时间价值的计算及应用";
  lesson["classname"] = "建设工程经济";
  lesson["classid"] = classid;
  // With an empty teacherid the key is absent altogether, not present with an empty value.
  if (!teacherid.empty()) lesson["teacherid"] = teacherid;
  return lesson;
}

class NowPlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("orvik-now-playing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "有 空格");
    cover_ = (folder_ / "有 空格" / "teacherphoto").string();
    // The temporary stream closes at the end of this statement, so the cover is on disk before the
    // test body runs.
    std::ofstream(cover_) << "cover";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::string cover_;
};

TEST_F(NowPlayingTest, ALessonOfTheClassPageHasItsTeacherAndTheCoverOnDisk) {
  const NowPlaying shown = LessonShown(Lesson("3011", "8"), ClassDetail(), cover_);
  EXPECT_EQ(shown.trackId, "/cn/qelo/OrvikPlayer/lesson/52001");
  EXPECT_EQ(shown.title, "资金时间价值的计算及应用");
  EXPECT_EQ(shown.album, "建设工程经济");
  // Teacher 8 is second in the list, so taking the first entry would fail here.
  EXPECT_EQ(shown.artist, "李老师");
  // A file URL, its blank and Chinese letters encoded.
  EXPECT_EQ(shown.artUrl.rfind("file:///", 0), 0u) << shown.artUrl;
  // UTF-8 bytes are escaped one by one: 有 becomes %E6%9C%89 and the blank %20, while the slashes
  // stay.
  EXPECT_NE(shown.artUrl.find("/%E6%9C%89%20%E7%A9%BA%E6%A0%BC/teacherphoto"), std::string::npos) << shown.artUrl;
  EXPECT_EQ(shown.lengthUs, 0);
}

TEST_F(NowPlayingTest, WhatIsNotKnownIsLeftOut) {
  const struct {
    const char* what;
    Json::Value lesson;
    Json::Value classDetail;
    bool coverOnDisk;
  } cases[] = {
      {"a history entry names no teacher", Lesson("3011", ""), ClassDetail(), true},
      {"the class page shows another class", Lesson("6011", "8"), ClassDetail(), true},
      {"no class page", Lesson("3011", "8"), Json::Value(), true},
  };
  for (const auto& c : cases) {
    const NowPlaying shown = LessonShown(c.lesson, c.classDetail, cover_);
    EXPECT_EQ(shown.title, "资金时间价值的计算及应用") << c.what;
    EXPECT_EQ(shown.artist, "") << c.what;
  }
  std::filesystem::remove(cover_);
  EXPECT_EQ(LessonShown(Lesson("3011", "8"), ClassDetail(), cover_).artUrl, "") << "the cover is not on disk";
  EXPECT_EQ(LessonShown(Lesson("6011", "8"), ClassDetail(), cover_).artUrl, "");
}

TEST(LessonTrackIdTest, OnlyALessonIdNamesAnObjectPath) {
  EXPECT_EQ(LessonTrackId("52001"), "/cn/qelo/OrvikPlayer/lesson/52001");
  // "abc" would be legal in a D-Bus object path, yet it is refused like "0" and "-1": the id has
  // to be a positive number.
  for (const char* courseid : {"", "0", "-1", "52/../1", "5 2", "abc"}) {
    EXPECT_EQ(LessonTrackId(courseid), "/org/mpris/MediaPlayer2/TrackList/NoTrack") << courseid;
  }
}

}  // namespace
