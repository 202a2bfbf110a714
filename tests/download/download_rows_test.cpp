// Where the download page's rows go, in a list or among rows staged for one:
// the order of a lesson among its chapter's lessons, the place of a new
// chapter header, and finding a lesson's row.
#include "download/download_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/lesson_record.h"

namespace {

Json::Value Lesson(const std::string& courseid, const std::string& orders, const std::string& classid = "7") {
  Json::Value record(Json::objectValue);
  for (const char* key : {"teacherid", "chapterid", "url0", "url1", "url2", "saveas", "classname", "chaptername",
                          "coursename", "clarity", "currentsize", "totalsize"}) {
    record[key] = "";
  }
  record["classid"] = classid;
  record["courseid"] = courseid;
  record["orders"] = orders;
  return record;
}

// A list of rows: a lesson row per record, a header (no user data) per null;
// the same rows staged for a list as well.
class RowList {
 public:
  explicit RowList(const std::vector<Json::Value>& rows) {
    for (const Json::Value& record : rows) {
      list_.Add(MakeRow(record));
      staged_.AddAt(MakeRow(record), staged_.GetCount());
    }
  }
  ~RowList() { staged_.MoveInto(stagedOwner_); }
  CListUI& list() { return list_; }
  StagedRows& staged() { return staged_; }

 private:
  static CContainerUI* MakeRow(const Json::Value& record) {
    CContainerUI* row = record.isNull() ? MakeChapterHeader() : MakeDoneRow();
    if (!record.isNull()) row->SetUserData(LessonRecordText(record));
    return row;
  }
  CListUI list_;
  StagedRows staged_;
  CListUI stagedOwner_;
};

TEST(DownloadRows, ALessonGoesAfterTheLessonsOfAnOrderNotGreaterThanItsOwn) {
  // Orders are read from their leading sign and digits; none reads as 0.
  const struct {
    const char* orders;
    int slot;
  } cases[] = {
      {"1", 3},
      {"0", 2},
      {"2", 3},
      {"3", 4},
      {"12", 4},
      {"-1", 1},
      {"+3", 4},
      {"2abc", 3},
      {"abc", 2},
      {"", 2},
      {"-0", 2},
      {"--3", 2},
      {"3.9", 4},
      {"99999999999999999999", 4},
      {"-99999999999999999999", 1},
  };
  // Chapter rows start at 1, after a header; the next header ends them.
  RowList rows({Json::Value(), Lesson("1", "0"), Lesson("2", "1"), Lesson("3", "3"), Json::Value(), Lesson("4", "-5")});
  for (const auto& c : cases) {
    EXPECT_EQ(FindLessonSlot(rows.list(), 1, Lesson("9", c.orders)), c.slot) << '"' << c.orders << '"';
    EXPECT_EQ(FindLessonSlot(rows.staged(), 1, Lesson("9", c.orders)), c.slot) << '"' << c.orders << "\" staged";
  }
  EXPECT_EQ(FindLessonSlot(rows.list(), 5, Lesson("9", "0")), 6);  // at the end of the list
  EXPECT_EQ(FindLessonSlot(rows.staged(), 5, Lesson("9", "0")), 6);
}

TEST(DownloadRows, ANewChapterGoesAfterEveryRowOfItsClass) {
  // Class 7's rows after its header: a chapter header, lessons 1 and 4, a
  // chapter header, lesson 6; then a lesson of class 8. Orders start again
  // in every chapter and do not move a chapter.
  RowList rows({Json::Value(), Json::Value(), Lesson("a", "1"), Lesson("b", "4"), Json::Value(), Lesson("c", "6"),
                Lesson("d", "2", "8")});
  for (const char* orders : {"0", "1", "5", "9"}) {
    EXPECT_EQ(FindChapterSlot(rows.list(), 1, Lesson("9", orders)), 6) << orders;
    EXPECT_EQ(FindChapterSlot(rows.staged(), 1, Lesson("9", orders)), 6) << orders << " staged";
  }
  EXPECT_EQ(FindChapterSlot(rows.list(), 7, Lesson("9", "1")), 7);  // at the end of the list
  EXPECT_EQ(FindChapterSlot(rows.staged(), 7, Lesson("9", "1")), 7);
  // The next class's header (a row with neither user data nor a chapter box) ends the class too.
  rows.list().AddAt(MakeClassHeader(), 4);
  rows.staged().AddAt(MakeClassHeader(), 4);
  EXPECT_EQ(FindChapterSlot(rows.list(), 1, Lesson("9", "1")), 4);
  EXPECT_EQ(FindChapterSlot(rows.staged(), 1, Lesson("9", "1")), 4);
}

TEST(DownloadRows, ALessonsRowIsFoundByItsCourseId) {
  RowList rows({Json::Value(), Lesson("11", "1"), Lesson("12", "2"), Lesson("12", "3")});
  EXPECT_EQ(FindRowByCourse(rows.list(), "12"), 2);
  EXPECT_EQ(FindRowByCourse(rows.list(), "11"), 1);
  EXPECT_EQ(FindRowByCourse(rows.list(), "1"), -1);
  EXPECT_EQ(FindRowByCourse(rows.list(), ""), -1);  // headers have no lesson
}

}  // namespace
