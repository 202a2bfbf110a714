/*
 * Builds the lesson's part of NowPlaying out of a lesson record and the class detail. LessonShown
 * fills track id, title and album from the record alone, then asks EditionOf for the lesson's
 * class. Only when that is found do TeacherName and the cover path count, so details of another
 * class never reach the artist or the picture.
 */
#include "desktop/now_playing.h"

#include <QUrl>

#include <filesystem>

#include "store/json_read.h"
#include "store/settings_keys.h"
#include "store/shown_text.h"

namespace {

constexpr char kTrackPrefix[] = "/cn/qelo/OrvikPlayer/lesson/";
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// An id member as the lesson record writes it.
std::string IdText(const Json::Value& owner, const char* key) { return std::to_string(ReadNumber(owner, key)); }

// The edition of `classDetail` that is the class `classid`, or null.
const Json::Value* EditionOf(const Json::Value& classDetail, const std::string& classid) {
  for (const Json::Value& edition : ReadArray(classDetail, "list")) {
    // The number is turned into decimal text for the comparison, so 42 matches "42" but not "042".
    if (IdText(edition, "myClassId") == classid) return &edition;
  }
  return nullptr;
}

std::string TeacherName(const Json::Value& edition, const std::string& teacherid) {
  for (const Json::Value& teacher : ReadArray(edition, "teacherDetail")) {
    if (IdText(teacher, "teacherId") == teacherid) return ReadString(teacher, "teacherName");
  }
  return {};
}

}  // namespace

std::string LessonTrackId(const std::string& courseid) {
  // "123" gives "/cn/qelo/OrvikPlayer/lesson/123"; other text could hold characters that a D-Bus
  // object path does not allow.
  return IsPositiveDecimalInt(courseid) ? kTrackPrefix + courseid : kNoTrack;
}

NowPlaying LessonShown(const Json::Value& lesson, const Json::Value& classDetail, const std::string& coverPath) {
  NowPlaying shown;
  shown.trackId = LessonTrackId(ReadText(lesson, "courseid"));
  shown.title = ShownText(ReadText(lesson, "coursename"));
  shown.album = ShownText(ReadText(lesson, "classname"));
  const std::string classid = ReadText(lesson, "classid");
  if (const Json::Value* edition = classid.empty() ? nullptr : EditionOf(classDetail, classid)) {
    shown.artist = ShownText(TeacherName(*edition, ReadText(lesson, "teacherid")));
    std::error_code failure;
    // With the error code a path that cannot be examined counts as no file instead of throwing.
    if (!coverPath.empty() && std::filesystem::is_regular_file(coverPath, failure)) {
      shown.artUrl = QUrl::fromLocalFile(QString::fromStdString(coverPath)).toString(QUrl::FullyEncoded).toStdString();
    }
  }
  return shown;
}
