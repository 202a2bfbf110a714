/*
 * Words a notification for each ended lesson and decides whether it counts in the one before. Both
 * kinds go through Join, each with its own count and time, and only a lesson that starts a new
 * count is named.
 */
#include "desktop/announcement_batch.h"

#include "desktop/now_playing.h"

namespace {

// "班级：课程", or the lesson alone when its class has no name.
std::string LessonAndClass(const Json::Value& lesson) {
  const NowPlaying names = LessonShown(lesson, Json::Value(), std::string());
  return names.album.empty() ? names.title : names.album + "：" + names.title;
}

}  // namespace

bool AnnouncementBatch::Join(Gathered& gathered, Clock::time_point now) {
  // The window slides, since each lesson renews `last`: ends at 0, 4 and 8 seconds give counts 1,
  // 2 and 3, and one at 14 seconds starts again at 1. Exactly 5 seconds still joins.
  const bool joins = gathered.count > 0 && now - gathered.last <= kGathering;
  gathered.count = joins ? gathered.count + 1 : 1;
  gathered.last = now;
  return joins;
}

Announcement AnnouncementBatch::Finished(const Json::Value& lesson, Clock::time_point now) {
  Announcement said;
  said.kind = Announcement::Kind::kFinished;
  said.summary = "下载完成";
  said.replacesLast = Join(finished_, now);
  if (said.replacesLast) {
    said.body = std::to_string(finished_.count) + " 节课已下载完成";
    said.action = Announcement::Action::kView;
  } else {
    said.body = LessonAndClass(lesson);
    said.action = Announcement::Action::kPlay;
    said.lesson = lesson;
  }
  return said;
}

Announcement AnnouncementBatch::Failed(const Json::Value& lesson, const std::string& reason, Clock::time_point now) {
  Announcement said;
  said.kind = Announcement::Kind::kFailed;
  said.summary = "下载失败";
  said.replacesLast = Join(failed_, now);
  said.body =
      (said.replacesLast ? std::to_string(failed_.count) + " 节课下载失败" : LessonAndClass(lesson)) + "\n" + reason;
  said.action = Announcement::Action::kView;
  return said;
}
