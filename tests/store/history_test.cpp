// The watch history: entries made from lesson records, one per lesson, the
// newest last, at most ten, and the file that follows every change.
#include "store/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/documents.h"
#include "tests/store/temp_folder.h"

namespace {

// Lesson records are turned into history entries here, then added to and removed from a session,
// whose document is compared with the file in the user's folder. Record and Entry build their
// input from one fixed lesson in which the course id and the second vary, so those two tell
// entries apart. HistoryTest gives each test a new session bound to its own temporary folder, and
// FileHistory reads back what a change wrote there. The entry tests need no session, and the last
// test leaves the user folder unset to show that the history then changes in memory alone.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}

// std::tm counts years from 1900 and months from 0, so 2016 and March are stored as 116 and 2. The
// fields not set here, such as the weekday, stay 0.
std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

// A lesson record of lesson `courseid`, as the class page and player keep it.
Json::Value Record(const std::string& courseid) {
  Json::Value record = Parse(R"({"classid": "7", "teacherid": "31", "chapterid": "400", "url0": "media/f.mp4",
      "url1": "media/h.mp4", "url2": "media/s.mp4", "saveas": "u/52", "classname": "高一数学",
      "chaptername": "第一章", "coursename": "集合", "orders": "1", "clarity": "1", "currentsize": "0",
      "totalsize": "0"})");
  record["courseid"] = courseid;
  return record;
}

// The second is the part of the time that varies, which lets a test tell an earlier entry of a
// lesson from a later one.
Json::Value Entry(const std::string& courseid, int second = 0) {
  return MakeHistoryEntry(Record(courseid), LocalTime(2016, 3, 9, 8, 5, second));
}

// The course ids of the history, oldest first.
std::vector<std::string> CourseIds(const Json::Value& history) {
  std::vector<std::string> ids;
  // Looking up a key in a text or a number makes JsonCpp throw, so entries that are no objects are
  // shown as "?". asString also turns a numeric course id into text.
  for (const Json::Value& entry : history) ids.push_back(entry.isObject() ? entry["courseid"].asString() : "?");
  return ids;
}

class HistoryTest : public ::testing::Test {
 protected:
  // Without this folder the session would write no history file, and FileHistory would have
  // nothing to read.
  HistoryTest() { session_.userFolder = folder_.path(); }

  Json::Value FileHistory() {
    Json::Value history;
    EXPECT_EQ(ReadDocument(folder_ / "history", history), 0);
    return history;
  }

  TempFolder folder_;
  AppSession session_;
};

TEST(HistoryEntry, CopiesTheLessonAndStampsTheTime) {
  // The comparison covers the whole object, so the record's "teacherid", "saveas", "orders",
  // "clarity" and sizes must not turn up in the entry.
  const Json::Value expected = Parse(R"({"classid": "7", "chapterid": "400", "courseid": "52",
      "classname": "高一数学", "chaptername": "第一章", "coursename": "集合", "url0": "media/f.mp4",
      "url1": "media/h.mp4", "url2": "media/s.mp4", "time": "2016-03-09 08:05:30"})");
  EXPECT_EQ(MakeHistoryEntry(Record("52"), LocalTime(2016, 3, 9, 8, 5, 30)), expected);
}

TEST(HistoryEntry, MissingOrStrangeMembersGiveTexts) {
  const Json::Value record =
      Parse(R"({"classid": 7, "courseid": 52.9, "url0": null, "url1": ["x"], "coursename": {}})");
  const Json::Value entry = MakeHistoryEntry(record, LocalTime(2020, 12, 31, 23, 59, 59));
  // Numbers become text, with 52.9 cut to "52". Null, arrays, objects and missing members all
  // become "".
  const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"classid", "7"},   {"chapterid", ""}, {"courseid", "52"}, {"classname", ""}, {"chaptername", ""},
      {"coursename", ""}, {"url0", ""},      {"url1", ""},       {"url2", ""},      {"time", "2020-12-31 23:59:59"}};
  // The size check rules out extra members, which the loop over the known keys would not notice.
  EXPECT_EQ(entry.size(), std::size(cases));
  for (const auto& c : cases) EXPECT_EQ(entry[c.key], Json::Value(c.value)) << c.key;
  // A record that is no object at all gives an entry of empty texts.
  for (const char* text : {"null", "[1]", R"("52")"}) {
    const Json::Value empty = MakeHistoryEntry(Parse(text), LocalTime(2016, 1, 1, 0, 0, 0));
    EXPECT_EQ(empty["courseid"], "") << text;
    EXPECT_EQ(empty["time"], "2016-01-01 00:00:00") << text;
  }
}

TEST(HistoryEntry, TimeFieldsArePadded) {
  const struct {
    std::tm time;
    const char* text;
  } cases[] = {
      {LocalTime(2016, 3, 9, 8, 5, 30), "2016-03-09 08:05:30"},
      {LocalTime(2001, 1, 1, 0, 0, 0), "2001-01-01 00:00:00"},
      {LocalTime(2099, 10, 10, 10, 10, 10), "2099-10-10 10:10:10"},
      {LocalTime(987, 2, 3, 4, 6, 7), "0987-02-03 04:06:07"},
  };
  // The year 987 is held as -913 in tm_year and must still come out as four digits, "0987".
  for (const auto& c : cases) EXPECT_EQ(HistoryTimeText(c.time), c.text);
}

TEST_F(HistoryTest, TheSameLessonAgainMovesToTheEndWithTheLaterTime) {
  AddHistoryEntry(session_, Entry("52", 1));
  AddHistoryEntry(session_, Entry("53", 2));
  AddHistoryEntry(session_, Entry("52", 3));
  // The third call takes the old "52" from the front and appends the new one, so the order 52, 53
  // becomes 53, 52 and the kept time ends in 03.
  EXPECT_EQ(CourseIds(session_.historyDoc), (std::vector<std::string>{"53", "52"}));
  EXPECT_EQ(session_.historyDoc[1]["time"], "2016-03-09 08:05:03");
  EXPECT_EQ(FileHistory(), session_.historyDoc);
}

TEST_F(HistoryTest, AnEleventhLessonDropsTheOldest) {
  // The id and the second both run from 1 to 11; the eleventh entry exceeds the bound of ten, so
  // "1" falls out.
  for (int i = 1; i <= 11; ++i) AddHistoryEntry(session_, Entry(std::to_string(i), i));
  const std::vector<std::string> expected{"2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  EXPECT_EQ(CourseIds(session_.historyDoc), expected);
  const Json::Value file = FileHistory();
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(CourseIds(file), expected);
  // A lesson already there does not push out another one.
  AddHistoryEntry(session_, Entry("5", 12));
  // The old "5" has to go before the bound is applied. If the new one were counted first, there
  // would be eleven entries and "2" would be lost.
  EXPECT_EQ(CourseIds(FileHistory()), (std::vector<std::string>{"2", "3", "4", "6", "7", "8", "9", "10", "11", "5"}));
}

TEST_F(HistoryTest, RemovalTakesExactlyTheFirstEntryOfTheCourse) {
  // Two entries of one course, as a file edited by hand may hold.
  session_.historyDoc = Parse(R"([{"courseid": "1"}, {"courseid": "2"}, {"courseid": "1"}, {"courseid": "3"}])");
  // Just the "1" at the front goes; the later one keeps its place between "2" and "3". An id that
  // is not there, as with "9" below, changes nothing.
  RemoveHistoryEntry(session_, "1");
  EXPECT_EQ(CourseIds(session_.historyDoc), (std::vector<std::string>{"2", "1", "3"}));
  RemoveHistoryEntry(session_, "9");
  EXPECT_EQ(CourseIds(session_.historyDoc), (std::vector<std::string>{"2", "1", "3"}));
  RemoveHistoryEntry(session_, "3");
  EXPECT_EQ(CourseIds(FileHistory()), (std::vector<std::string>{"2", "1"}));
}

TEST_F(HistoryTest, ClearLeavesAnEmptyArrayInTheFile) {
  AddHistoryEntry(session_, Entry("52"));
  ClearHistory(session_);
  // Null and an empty array are different values in JsonCpp, so a history reset to null would fail
  // here.
  EXPECT_EQ(session_.historyDoc, Json::Value(Json::arrayValue));
  EXPECT_EQ(FileHistory(), Json::Value(Json::arrayValue));
}

TEST_F(HistoryTest, AHistoryThatIsNoArrayCountsAsEmpty) {
  for (const char* text : {"null", R"({"who": "zhangsan"})", R"("52")", "7"}) {
    session_.historyDoc = Parse(text);
    EXPECT_EQ(HistoryEntries(session_), Json::Value(Json::arrayValue)) << text;
    AddHistoryEntry(session_, Entry("52"));
    EXPECT_EQ(CourseIds(FileHistory()), (std::vector<std::string>{"52"})) << text;
    // The add above has turned the document into an array, so the odd value is set again for the
    // removal to meet it.
    session_.historyDoc = Parse(text);
    RemoveHistoryEntry(session_, "52");
    // Even with nothing to remove, the file ends up holding an empty array in place of the odd
    // value.
    EXPECT_EQ(FileHistory(), Json::Value(Json::arrayValue)) << text;
  }
}

TEST_F(HistoryTest, EntriesThatAreNoObjectsMatchNothingButStay) {
  // The text "52" and the number 52 equal the id but are not entries, so they stay. The object's
  // numeric id does match, so it is replaced and the count remains four.
  session_.historyDoc = Parse(R"(["52", 52, null, {"courseid": 52}])");
  AddHistoryEntry(session_, Entry("52"));
  // The number course id of a hand-edited entry matches by its text.
  EXPECT_EQ(CourseIds(session_.historyDoc), (std::vector<std::string>{"?", "?", "?", "52"}));
  // An entry that is no object adds nothing.
  AddHistoryEntry(session_, Json::Value("53"));
  EXPECT_EQ(session_.historyDoc.size(), 4u);
}

TEST(History, NothingIsWrittenWithoutAUserFolder) {
  TempFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  // The empty temporary folder becomes the working directory, so a history file written to a
  // relative path would show up in it.
  std::filesystem::current_path(folder.path());
  AppSession session;
  AddHistoryEntry(session, Entry("52"));
  std::filesystem::current_path(before);
  EXPECT_EQ(CourseIds(session.historyDoc), (std::vector<std::string>{"52"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
