#pragma once
// What the notifications of finished and failed downloads say. Lessons that
// finish within a few seconds of each other make one notification ("3 节课已
// 下载完成") that replaces the earlier one instead of a flood; failures are
// gathered the same way, apart from the finished ones. Plain values; the
// announcer (desktop/download_announcer.h) keeps one per session.

#include <chrono>
#include <string>

#include <json/value.h>

struct Announcement {
  enum class Kind { kFinished, kFailed };
  enum class Action { kPlay, kView };  // "播放" the lesson, "查看" the downloads page

  Kind kind = Kind::kFinished;
  std::string summary;
  std::string body;
  // Replaces the notification its kind showed last, which it counts in.
  bool replacesLast = false;
  Action action = Action::kView;
  Json::Value lesson;  // the lesson "播放" plays
};

class AnnouncementBatch {
 public:
  using Clock = std::chrono::steady_clock;
  // How close together lessons must end to share a notification.
  static constexpr std::chrono::seconds kGathering{5};

  // `lesson` (a download record) finished at `now`.
  Announcement Finished(const Json::Value& lesson, Clock::time_point now);
  // `lesson` failed for good at `now`, for `reason` (what its row says).
  Announcement Failed(const Json::Value& lesson, const std::string& reason, Clock::time_point now);

 private:
  struct Gathered {
    int count = 0;
    Clock::time_point last;
  };
  // Counts one more of `gathered` at `now`; true when it joins the earlier ones.
  static bool Join(Gathered& gathered, Clock::time_point now);

  Gathered finished_;
  Gathered failed_;
};
