#include "store/lesson_record.h"

#include <array>
#include <memory>

#include <json/reader.h>

#include "store/documents.h"
#include "store/json_read.h"

namespace {

// The members every record has; "downtf" is optional.
constexpr const char* kRecordKeys[] = {
    "classid",   "teacherid",   "chapterid",  "courseid", "url0",    "url1",        "url2",      "saveas",
    "classname", "chaptername", "coursename", "orders",   "clarity", "currentsize", "totalsize",
};
constexpr const char* kDownloadFlagKey = "downtf";

// Parses the whole of `text`; anything after the value makes it no record.
bool ParseWholeText(const std::string& text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // The reader throws on text nested deeper than its limit, which is no record either.
  try {
    return reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
  } catch (const Json::Exception&) {
    return false;
  }
}

std::string NumberText(const Json::Value& owner, const char* key) { return std::to_string(ReadNumber(owner, key)); }

// The text [begin, end) as a JSON string: quotes, backslashes and control
// characters escaped, every other byte (UTF-8 included) as it is.
void AppendJsonString(std::string& out, const char* begin, const char* end) {
  out += '"';
  for (const char* at = begin; at != end; ++at) {
    const char c = *at;
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A member of a record: its key (static storage) and text; a member without
// a key is not in the record.
struct RecordMember {
  const char* key;
  std::string text;
};
using RecordMembers = std::array<RecordMember, 16>;

// The members of the record of the lesson at `place` in the order of their
// keys, the order in which a JSON object keeps them; "downtf" only
// `withDownloadFlag`.
RecordMembers MembersOf(const LessonPlace& place, const std::string& userFolder, const std::string& clarity,
                        bool withDownloadFlag) {
  std::string courseId = NumberText(place.lesson, "dCourseId");
  std::string saveAs = userFolder + courseId;
  return {{
      {"chapterid", NumberText(place.chapter, "id")},
      {"chaptername", ReadText(place.chapter, "chapterName")},
      {"clarity", clarity},
      {"classid", NumberText(place.edition, "myClassId")},
      {"classname", ReadText(place.edition, "myClassName")},
      {"courseid", std::move(courseId)},
      {"coursename", ReadText(place.lesson, "subject")},
      {"currentsize", "0"},
      {withDownloadFlag ? kDownloadFlagKey : nullptr, withDownloadFlag ? NumberText(place.edition, "downtf") : ""},
      {"orders", ReadText(place.lesson, "orders")},
      {"saveas", std::move(saveAs)},
      {"teacherid", NumberText(place.teacher, "teacherId")},
      {"totalsize", "0"},
      {"url0", ReadText(place.lesson, "freelistenUrl")},
      {"url1", ReadText(place.lesson, "chaoqingUrl")},
      {"url2", ReadText(place.lesson, "liuchangUrl")},
  }};
}

}  // namespace

Json::Value MakeLessonRecord(const LessonPlace& place, const std::string& userFolder, const std::string& clarity,
                             bool withDownloadFlag) {
  Json::Value record(Json::objectValue);
  for (RecordMember& member : MembersOf(place, userFolder, clarity, withDownloadFlag)) {
    // Keys of static storage are not copied into each record.
    if (member.key != nullptr) record[Json::StaticString(member.key)] = std::move(member.text);
  }
  return record;
}

Json::Value ClassLessonRecords(const Json::Value& courseDetail, const std::string& userFolder,
                               const std::string& clarity) {
  Json::Value records(Json::arrayValue);
  for (const Json::Value& edition : ReadArray(courseDetail, "list")) {
    if (!ReadId(edition, "myClassId")) continue;
    for (const Json::Value& teacher : ReadArray(edition, "teacherDetail")) {
      if (!ReadId(teacher, "teacherId")) continue;
      for (const Json::Value& chapter : ReadArray(teacher, "chapterList")) {
        if (!ReadId(chapter, "id")) continue;
        for (const Json::Value& lesson : ReadArray(chapter, "detailList")) {
          if (!ReadId(lesson, "dCourseId")) continue;
          records.append(MakeLessonRecord({edition, teacher, chapter, lesson}, userFolder, clarity, true));
        }
      }
    }
  }
  return records;
}

Json::Value DownloadRecordOf(const Json::Value& lesson, const std::string& userFolder, const std::string& clarity) {
  Json::Value record = lesson.isObject() ? lesson : Json::Value(Json::objectValue);
  const auto fill = [&record](const char* key, const std::string& text) {
    if (ReadString(record, key).empty()) record[key] = text;
  };
  fill("saveas", userFolder + ReadText(record, "courseid"));
  fill("currentsize", "0");
  fill("totalsize", "0");
  fill("clarity", clarity);
  return record;
}

std::string LessonRecordText(const Json::Value& record) {
  // A record's members are all texts: written directly, without copying a
  // name or a value, a page of thousands of lesson rows is built several
  // times faster than with the styled writer.
  if (!record.isObject()) return StyledText(record);
  std::string text = "{";
  text.reserve(512);
  for (auto member = record.begin(); member != record.end(); ++member) {
    if (!member->isString()) return StyledText(record);
    if (text.size() > 1) text += ',';
    const char* nameEnd = nullptr;
    const char* name = member.memberName(&nameEnd);
    AppendJsonString(text, name, nameEnd);
    text += ':';
    const char* value = nullptr;
    const char* valueEnd = nullptr;
    if (!member->getString(&value, &valueEnd)) value = valueEnd = nullptr;  // an empty text without storage
    AppendJsonString(text, value, valueEnd);
  }
  text += '}';
  return text;
}

std::optional<Json::Value> ParseLessonRecord(const std::string& text) {
  Json::Value record;
  if (!ParseWholeText(text, record) || !record.isObject()) return std::nullopt;
  for (const char* key : kRecordKeys) {
    const Json::Value* member = FindMember(record, key);
    if (member == nullptr || !member->isString()) return std::nullopt;
  }
  const Json::Value* flag = FindMember(record, kDownloadFlagKey);
  if (flag != nullptr && !flag->isString()) return std::nullopt;
  return record;
}
