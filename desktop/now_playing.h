#pragma once
// What the desktop's player controls show (desktop/media_player_bus.h): the
// state of playback and the lesson playing. Plain values; any thread.

#include <string>

#include <json/value.h>

enum class PlaybackStatus { kStopped, kPaused, kPlaying };

struct NowPlaying {
  PlaybackStatus status = PlaybackStatus::kStopped;
  // The lesson: a D-Bus object path naming it (empty without a lesson), its
  // title, class and teacher (empty when unknown), its length in
  // microseconds (0 while unknown) and the class cover as a file:// URL
  // (empty when it is not on disk).
  std::string trackId;
  std::string title;
  std::string album;
  std::string artist;
  long long lengthUs = 0;
  std::string artUrl;
  double rate = 1.0;
  double minimumRate = 1.0;
  double maximumRate = 1.0;
  double volume = 1.0;  // 0 to 1
  bool canGoPrevious = false;
  bool canGoNext = false;

  bool operator==(const NowPlaying&) const = default;
};

// The object path that names the lesson `courseid` (decimal digits) on the
// bus; the MPRIS "no track" path for anything else.
std::string LessonTrackId(const std::string& courseid);

// The lesson's part of NowPlaying (track id, title, class, teacher, cover)
// from its record (a lesson record or a history entry). The teacher comes
// from `classDetail`, the course detail of the class page, when it holds
// the lesson's class and teacher; the cover is `coverPath`, the class page's
// cover file, when that page holds the lesson's class and the file exists.
NowPlaying LessonShown(const Json::Value& lesson, const Json::Value& classDetail, const std::string& coverPath);
