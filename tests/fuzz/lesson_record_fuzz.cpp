// A lesson row's user data as the lists read it back: a lesson record
// (ParseLessonRecord), or a watch history entry (any JSON object), and the
// records the program makes of them for a download and for the history.

#include <ctime>
#include <string>

#include <json/value.h>

#include "store/documents.h"
#include "store/history.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Whether every member of `value`, an object, is a string.
bool AllStrings(const Json::Value& value) {
  if (!value.isObject()) return false;
  for (const Json::Value& member : value) {
    if (!member.isString()) return false;
  }
  return true;
}

// The download record of a lesson or history entry keeps every non-empty
// text of it and has a text for each member it fills in.
void CheckDownloadRecord(const Json::Value& lesson) {
  const Json::Value record = DownloadRecordOf(lesson, "folder/", "2");
  FUZZ_CHECK(record.isObject());
  for (const char* key : {"saveas", "currentsize", "totalsize", "clarity"})
    FUZZ_CHECK(!ReadString(record, key).empty());
  if (!lesson.isObject()) return;
  for (const std::string& name : lesson.getMemberNames()) {
    if (lesson[name].isString() && !lesson[name].asString().empty()) FUZZ_CHECK(record[name] == lesson[name]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  const std::string text = InputText(data, size);
  if (const std::optional<Json::Value> record = ParseLessonRecord(text)) {
    FUZZ_CHECK(record->isObject());
    for (const char* key : {"classid", "chapterid", "courseid", "saveas", "clarity", "currentsize", "totalsize"}) {
      FUZZ_CHECK(FindMember(*record, key) != nullptr && (*record)[key].isString());
    }
    const std::string rowText = LessonRecordText(*record);
    const std::optional<Json::Value> reread = ParseLessonRecord(rowText);
    FUZZ_CHECK(reread && *reread == *record);
    FUZZ_CHECK(LessonRecordText(*reread) == rowText);
    CheckDownloadRecord(*record);
  }
  // The history page keeps its entries' text the same way and reads any object.
  Json::Value entry;
  if (ParseDocumentText(text, entry) && entry.isObject()) {
    CheckDownloadRecord(entry);
    std::tm noon{};
    noon.tm_hour = 12;
    noon.tm_mday = 1;
    noon.tm_year = 116;
    const Json::Value played = MakeHistoryEntry(entry, noon);
    FUZZ_CHECK(AllStrings(played));
    FUZZ_CHECK(played["time"].asString() == "2016-01-01 12:00:00");
  }
  return 0;
}
