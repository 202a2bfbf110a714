#pragma once
// The lesson record: one lesson of a class's course detail as the download
// lists, the class detail page and the player keep it, a JSON object whose
// values are all strings:
//   classid, teacherid, chapterid, courseid  the ids in decimal
//   url0, url1, url2      the free-listening, high and smooth clarity videos
//   saveas                userFolder + courseid, the file name without extension
//   classname, chaptername, coursename, orders
//   clarity               the clarity chosen for its download ("0", "1", "2")
//   currentsize, totalsize  bytes downloaded and in all, "0" while unknown
//   downtf                only on the rows of the class detail page: the
//                         edition's download flag
// Any thread; the functions keep no state.

#include <optional>
#include <string>

#include <json/value.h>

// Where a lesson stands in a course detail answer: its edition (an entry of
// "list"), teacher (of "teacherDetail"), chapter (of "chapterList") and the
// lesson itself (of "detailList").
struct LessonPlace {
  const Json::Value& edition;
  const Json::Value& teacher;
  const Json::Value& chapter;
  const Json::Value& lesson;
};

// The record of the lesson at `place`. Members of the wrong type read as the
// reading rules of store/json_read.h say: an id that is no number gives "0".
// `clarity` is the text of the default-clarity setting; `withDownloadFlag`
// adds "downtf".
Json::Value MakeLessonRecord(const LessonPlace& place, const std::string& userFolder, const std::string& clarity,
                             bool withDownloadFlag);

// The records of every lesson of a course detail answer, in document order:
// edition by edition, within it teacher by teacher, chapter by chapter and
// lesson by lesson, each with its edition's "downtf". An edition, teacher, chapter or lesson
// whose id cannot be read as a number is skipped with everything in it. The
// status "s" is not examined; an answer without a "list" array gives an empty
// array.
Json::Value ClassLessonRecords(const Json::Value& courseDetail, const std::string& userFolder,
                               const std::string& clarity);

// The record for downloading the lesson of `lesson`, a lesson record or a
// watch history entry (which has no file and no sizes): "saveas" is
// userFolder + courseid, "currentsize" and "totalsize" "0" and "clarity"
// `clarity` where `lesson` has no text for them.
Json::Value DownloadRecordOf(const Json::Value& lesson, const std::string& userFolder, const std::string& clarity);

// The record as compact JSON text, as a list row keeps it in its user data.
std::string LessonRecordText(const Json::Value& record);

// The record in `text`, when the text is whole JSON of an object in which
// every member a record always has is a string (and "downtf", if present,
// too); otherwise nullopt, and the row that holds the text opens nothing.
std::optional<Json::Value> ParseLessonRecord(const std::string& text);
