/*
 * Feeds lessons to an AnnouncementBatch and checks the Announcement each call returns. The caller
 * passes the time in, so the tests step through seconds without sleeping. Finished lessons and
 * failures are counted apart, and a batch of one names its lesson while a larger one gives a
 * count.
 */
#include "desktop/announcement_batch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = AnnouncementBatch::Clock;

Json::Value Lesson(const std::string& title, const std::string& className) {
  Json::Value lesson;
  lesson["coursename"] = title;
  lesson["classname"] = className;
  return lesson;
}

TEST(AnnouncementBatchTest, OneFinishedLessonNamesItselfAndOffersToPlay) {
  AnnouncementBatch batch;
  const Announcement said = batch.Finished(Lesson("资金时间价值", "建设工程经济"), Clock::now());
  EXPECT_EQ(said.summary, "下载完成");
  EXPECT_EQ(said.body, "建设工程经济：资金时间价值");
  EXPECT_FALSE(said.replacesLast);
  EXPECT_EQ(said.action, Announcement::Action::kPlay);
  EXPECT_EQ(said.lesson["coursename"], "资金时间价值");
}

TEST(AnnouncementBatchTest, LessonsFinishingCloseTogetherShareOneNotification) {
  AnnouncementBatch batch;
  const Clock::time_point start = Clock::now();
  batch.Finished(Lesson("一", "班"), start);
  batch.Finished(Lesson("二", "班"), start + 2s);
  // The gap is measured from the previous lesson, so this one, 6 s after the first, still joins
  // and makes three.
  const Announcement third = batch.Finished(Lesson("三", "班"), start + 6s);  // 4 s after the second
  EXPECT_EQ(third.body, "3 节课已下载完成");
  EXPECT_TRUE(third.replacesLast);
  EXPECT_EQ(third.action, Announcement::Action::kView);

  // After a quiet while, a new notification of its own.
  const Announcement later = batch.Finished(Lesson("四", "班"), start + 6s + AnnouncementBatch::kGathering + 1s);
  // One second past kGathering the count starts over, so the body names the lesson again.
  EXPECT_FALSE(later.replacesLast);
  EXPECT_EQ(later.body, "班：四");
}

TEST(AnnouncementBatchTest, FailuresAreGatheredApartFromFinishedLessonsWithTheirReason) {
  AnnouncementBatch batch;
  const Clock::time_point start = Clock::now();
  batch.Finished(Lesson("一", "班"), start);
  const Announcement first = batch.Failed(Lesson("二", "班"), "磁盘空间不足", start + 1s);
  EXPECT_EQ(first.summary, "下载失败");
  EXPECT_EQ(first.body, "班：二\n磁盘空间不足");
  EXPECT_FALSE(first.replacesLast) << "a failure never replaces a finished lesson's notification";
  const Announcement second = batch.Failed(Lesson("三", "班"), "网络中断，已暂停", start + 2s);
  // The count covers both failures, but only the latest reason is shown.
  EXPECT_EQ(second.body, "2 节课下载失败\n网络中断，已暂停");
  EXPECT_TRUE(second.replacesLast);
  // The failures in between did not end the finished batch: lessons 一 and 四 make two.
  EXPECT_EQ(batch.Finished(Lesson("四", "班"), start + 3s).body, "2 节课已下载完成");
}

}  // namespace
