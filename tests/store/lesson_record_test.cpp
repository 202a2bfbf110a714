// Lesson records: built from a lesson of a course detail answer, listed for a
// whole class, and kept as text in a list row.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "store/documents.h"
#include "store/lesson_record.h"

namespace {

// Records are built from four nested objects of a course detail answer: edition, teacher, chapter
// and lesson. MakeLessonRecord makes one record from such a set, and ClassLessonRecords walks a
// whole answer and returns an array of them. DownloadRecordOf fills in what a history entry lacks
// for a download, and LessonRecordText with ParseLessonRecord takes a record to text and back.
// Most tests compare complete values, so an extra member fails them as surely as a wrong one.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}

// Members such as "yearTh", "teacher" and "courseNum" have no counterpart in a record, so the
// comparisons below also show that they are left out.
const Json::Value kEdition = Parse(R"({"myClassId": 7, "myClassName": "高一数学", "yearTh": "2024", "downtf": 1,
                                       "teacher": "王老师", "courseNum": 2, "teacherDetail": []})");
const Json::Value kTeacher = Parse(R"({"teacherName": "王老师", "teacherId": 31, "chapterList": []})");
const Json::Value kChapter = Parse(R"({"id": 400, "chapterName": "第一章 集合", "detailList": []})");
// There is no "chaoqingUrl" here, which is why "url1" is expected as an empty text rather than
// being absent.
const Json::Value kLesson = Parse(R"({"dCourseId": 52, "subject": "集合的概念", "orders": 3,
                                      "freelistenUrl": "media/52f.mp4", "liuchangUrl": "media/52s.mp4"})");

TEST(LessonRecord, RecordOfOneLesson) {
  // The numbers of the answer become texts. "saveas" is the folder followed directly by the course
  // id, so "u1001/" has to bring its own slash: "u1001/" and "52" give "u1001/52".
  const Json::Value expected = Parse(R"({
      "classid": "7", "teacherid": "31", "chapterid": "400", "courseid": "52",
      "url0": "media/52f.mp4", "url1": "", "url2": "media/52s.mp4",
      "saveas": "u1001/52", "classname": "高一数学", "chaptername": "第一章 集合",
      "coursename": "集合的概念", "orders": "3", "clarity": "1",
      "currentsize": "0", "totalsize": "0"})");
  // With the last argument false, "downtf" is absent altogether, not empty, although the edition
  // has one.
  EXPECT_EQ(MakeLessonRecord({kEdition, kTeacher, kChapter, kLesson}, "u1001/", "1", false), expected);

  Json::Value row = expected;
  row["downtf"] = "1";
  EXPECT_EQ(MakeLessonRecord({kEdition, kTeacher, kChapter, kLesson}, "u1001/", "1", true), row);
}

TEST(LessonRecord, MembersOfTheWrongTypeReadAsTheirRules) {
  // Ids and the download flag are read as numbers, so the texts "7" and "1" both give "0". The
  // name is read as text, so the number 9 gives "9".
  const Json::Value edition = Parse(R"({"myClassId": "7", "myClassName": 9, "downtf": "1"})");
  const Json::Value chapter = Parse(R"({"id": 4.7, "chapterName": ["x"]})");
  // The course id 1e12 is clamped to 2147483647, and "saveas" is built from that clamped id. The
  // addresses are read as text, so true, 1.5 and -2 become "true", "1" and "-2".
  const Json::Value lesson = Parse(R"({"dCourseId": 1e12, "subject": {}, "orders": null,
                                      "freelistenUrl": true, "chaoqingUrl": 1.5, "liuchangUrl": -2})");
  // An array in the teacher's place has no members to find, so "teacherid" falls back to "0".
  const Json::Value notObject = Parse("[1, 2]");
  const Json::Value record = MakeLessonRecord({edition, notObject, chapter, lesson}, "", "0", true);
  const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"classid", "0"},    {"teacherid", "0"},       {"chapterid", "4"}, {"courseid", "2147483647"}, {"classname", "9"},
      {"chaptername", ""}, {"coursename", ""},       {"orders", ""},     {"url0", "true"},           {"url1", "1"},
      {"url2", "-2"},      {"saveas", "2147483647"}, {"downtf", "0"},    {"clarity", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(record[c.key], Json::Value(c.value)) << c.key;
}

// (classid, teacherid, chapterid, courseid) of each record.
std::vector<std::tuple<std::string, std::string, std::string, std::string>> Places(const Json::Value& records) {
  // Four ids are enough to show which lessons were taken and in what order, without spelling out
  // whole records.
  std::vector<std::tuple<std::string, std::string, std::string, std::string>> places;
  for (const Json::Value& record : records) {
    places.emplace_back(record["classid"].asString(), record["teacherid"].asString(), record["chapterid"].asString(),
                        record["courseid"].asString());
  }
  return places;
}

TEST(LessonRecord, ClassRecordsComeInDocumentOrder) {
  // The status is not the records' business; entries without a numeric id
  // are skipped with everything in them.
  const Json::Value detail = Parse(R"({"s": 99999, "list": [
      {"myClassId": 1, "downtf": 0, "teacherDetail": [
         {"teacherId": 10, "chapterList": [
            {"id": 100, "detailList": [{"dCourseId": 1001}, {"dCourseId": 1002}]},
            {"id": 101, "detailList": [{"dCourseId": 1011}]}]},
         {"teacherId": "11", "chapterList": [{"id": 110, "detailList": [{"dCourseId": 1101}]}]},
         {"teacherId": 12, "chapterList": [
            {"id": [120], "detailList": [{"dCourseId": 1201}]},
            {"id": 121, "detailList": [{"dCourseId": null}, 5, {"dCourseId": 1211.0}, {"subject": "x"}]}]}]},
      {"teacherDetail": [{"teacherId": 20, "chapterList": [{"id": 200, "detailList": [{"dCourseId": 2001}]}]}]},
      {"myClassId": 2, "downtf": 1, "teacherDetail": [
         {"teacherId": 20, "chapterList": [{"id": 200, "detailList": [{"dCourseId": 2001}]}]},
         {"teacherId": 21, "chapterList": [{"id": 210, "detailList": [{"dCourseId": 2101}, {"dCourseId": 2102}]}]}]}
  ]})");
  const Json::Value records = ClassLessonRecords(detail, "u1001/", "1");
  using Place = std::tuple<std::string, std::string, std::string, std::string>;
  // Teacher "11" and chapter [120] have ids that are no numbers, so lessons 1101 and 1201 vanish
  // with them. The id 1211.0 does count and gives "1211". Lesson 2001 occurs twice in the answer
  // but is listed once, because its first edition has no "myClassId".
  const std::vector<Place> expected = {
      {"1", "10", "100", "1001"}, {"1", "10", "100", "1002"}, {"1", "10", "101", "1011"}, {"1", "12", "121", "1211"},
      {"2", "20", "200", "2001"}, {"2", "21", "210", "2101"}, {"2", "21", "210", "2102"},
  };
  EXPECT_EQ(Places(records), expected);
  for (const Json::Value& record : records) {
    EXPECT_EQ(record["clarity"], "1");
    // Each "saveas" must carry its own lesson's id, so no two different lessons of this answer
    // share a file name.
    EXPECT_EQ(record["saveas"], "u1001/" + record["courseid"].asString());
    // The edition's download flag goes with each lesson, wherever it plays.
    EXPECT_EQ(record["downtf"], record["classid"] == "1" ? "0" : "1");
  }
}

TEST(LessonRecord, DownloadRecordOfAHistoryEntryNamesItsFile) {
  const Json::Value entry = Parse(R"({"classid": "7", "chapterid": "40", "courseid": "52", "coursename": "第一讲",
                                      "url2": "http://a/52.mp4", "time": "2026-12-01 10:00:00"})");
  // The entry has no "saveas", sizes or "clarity". They come from the folder, the course id and
  // the last argument, while "coursename" is carried over as it is.
  const Json::Value record = DownloadRecordOf(entry, "data/10231/", "1");
  EXPECT_EQ(record["saveas"], "data/10231/52");
  EXPECT_EQ(record["currentsize"], "0");
  EXPECT_EQ(record["totalsize"], "0");
  EXPECT_EQ(record["clarity"], "1");
  EXPECT_EQ(record["coursename"], "第一讲");
  // A lesson record keeps what it has.
  Json::Value lesson = entry;
  lesson["saveas"] = "elsewhere/52";
  lesson["clarity"] = "0";
  // What the record already has wins over the arguments: the folder would have given
  // "data/10231/52", and the clarity below would have been "1".
  EXPECT_EQ(DownloadRecordOf(lesson, "data/10231/", "1")["saveas"], "elsewhere/52");
  EXPECT_EQ(DownloadRecordOf(lesson, "data/10231/", "1")["clarity"], "0");
}

TEST(LessonRecord, ClassRecordsOfDamagedAnswersAreEmpty) {
  // The damage moves inward from text to text: first the answer itself, then "list", its entries,
  // "teacherDetail", "chapterList" and finally the lessons. Each level has to check its type
  // before it is walked.
  for (const char* text : {"null", "[]", "5", R"("list")", "{}", R"({"list": {}})", R"({"list": "x"})",
                           R"({"list": [1, "x", null, [], {"myClassId": 1, "teacherDetail": 3}]})",
                           R"({"list": [{"myClassId": 1, "teacherDetail": [{"teacherId": 2, "chapterList": {}}]}]})",
                           R"({"list": [{"myClassId": 1, "teacherDetail": [{"teacherId": 2, "chapterList":
                                [{"id": 3, "detailList": [true, [4], "5"]}]}]}]})"}) {
    const Json::Value records = ClassLessonRecords(Parse(text), "u/", "1");
    // The result must be an array even when empty; size() alone would not show this, since it is 0
    // for null too.
    EXPECT_TRUE(records.isArray()) << text;
    EXPECT_EQ(records.size(), 0u) << text;
  }
}

TEST(LessonRecord, TextRoundTrip) {
  // Texts that need escaping: quotes, a backslash, a control character.
  const Json::Value escaped = Parse(R"({"dCourseId": 9, "subject": "\"引号\" a\\b\tc\u0001", "orders": "1"})");
  // Two lessons, each with and without "downtf", make four round trips.
  for (const Json::Value* lesson : {&kLesson, &escaped}) {
    for (const bool withDownloadFlag : {false, true}) {
      const Json::Value record =
          MakeLessonRecord({kEdition, kTeacher, kChapter, *lesson}, "u1001/", "2", withDownloadFlag);
      const std::optional<Json::Value> parsed = ParseLessonRecord(LessonRecordText(record));
      // The value is used on the next line, so the test stops here if the text was not accepted.
      ASSERT_TRUE(parsed.has_value()) << withDownloadFlag;
      EXPECT_EQ(*parsed, record);
    }
  }
}

TEST(LessonRecord, TextThatIsNoRecordParsesToNothing) {
  // The starting record includes "downtf", so that member can be damaged or left out like the
  // others.
  const Json::Value good = MakeLessonRecord({kEdition, kTeacher, kChapter, kLesson}, "u1001/", "1", true);
  // Every call works on its own copy of the good record, so a case differs from it in one member
  // and a rejection can be put down to that member.
  const auto changed = [&](const char* key, const Json::Value& value) {
    Json::Value record = good;
    record[key] = value;
    return LessonRecordText(record);
  };
  const auto without = [&](const char* key) {
    Json::Value record = good;
    record.removeMember(key);
    return LessonRecordText(record);
  };
  // A text is refused if it is not an object, if something follows the object, if a member is no
  // string, or if a required member is missing. A wrong "downtf" is refused too, although its
  // absence is allowed.
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      R"("text")",
      "null",
      LessonRecordText(good) + " x",
      std::string(5000, '[') + std::string(5000, ']'),  // deeper than the reader goes
      changed("courseid", 52),
      changed("saveas", Json::Value()),
      changed("url1", Json::Value(Json::objectValue)),
      changed("downtf", 1),
      without("url2"),
      without("classid"),
      without("totalsize"),
  };
  // Comparing with std::nullopt also requires that the parser returns normally; an exception, for
  // instance from the deep nesting, would fail the test.
  for (const std::string& text : cases) EXPECT_EQ(ParseLessonRecord(text), std::nullopt) << text;
  // Missing "downtf" is a class record, not damage.
  EXPECT_TRUE(ParseLessonRecord(without("downtf")).has_value());
}

}  // namespace
