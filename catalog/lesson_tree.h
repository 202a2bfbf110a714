#pragma once
// The lesson tree of the class page as the page keeps it: a chapter row,
// then its lesson rows, for each chapter of the chosen teacher of the edition
// shown, with where each stands in currentClassDoc and whether its box is
// checked. The page's list makes row controls only for the rows in view and
// has them shown from here (ListRowSource), so check states live here and
// not in controls. UI thread only.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "ui/skin/list.h"

class LessonTree : public ListRowSource {
 public:
  // Row kinds.
  static constexpr int kChapterRow = 0;
  static constexpr int kLessonRow = 1;

  // The rows of the teachers named `teacherName` (the edition's default
  // teacher when empty) of edition `edition` of currentClassDoc, none
  // checked but the lessons whose download is unfinished. Entries without a
  // readable id are left out, as in the class's playlist.
  void Fill(int edition, const std::string& teacherName);
  void Clear();

  bool IsLesson(int index) const;
  // Whether row `index` is a lesson of chapter `chapterid` of class
  // `classid` (ids as text).
  bool IsLessonOf(int index, const std::string& chapterid, const std::string& classid) const;
  bool IsChecked(int index) const;
  // Checks or unchecks row `index`; whether that changed it.
  bool SetChecked(int index, bool checked);
  // Checks or unchecks the lessons of the rows [first, end), and the
  // chapters too when `chapters`.
  void SetChecks(int first, int end, bool checked, bool chapters);
  int CheckedLessons() const;
  // The index after the lesson rows that follow the chapter row `chapter`.
  int ChapterEnd(int chapter) const;
  // The row of the lesson `courseid` (the last one where the tree lists a
  // lesson twice), or -1; only the text the tree's ids are written as names
  // a row ("07" does not).
  int LessonIndex(const std::string& courseid) const;
  // Checks the lesson of row `index` when its download is unfinished, as the
  // page shows it; whether that changed its check.
  bool FollowDownloadState(int index);
  // The record of the lesson of row `index` (with the download flag), made
  // from currentClassDoc; nullopt for a chapter row or an index out of range.
  std::optional<Json::Value> RecordOf(int index) const;
  // The records of the checked lessons, in tree order, as a JSON array.
  Json::Value CheckedRecords() const;

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int RowKind(int index) const override;
  CControlUI* MakeRow(int kind) override;
  void ShowRow(CControlUI* row, int index) override;

 private:
  struct Row {
    Json::ArrayIndex teacher, chapter, lesson;  // lesson: unused on a chapter row
    int chapterId;
    int courseId;  // -1 on a chapter row
    bool checked;
  };
  // The download state of a lesson row's lesson (store/download_store.h).
  int DownloadState(const Row& row) const;
  // The chapter of a row in currentClassDoc, or null.
  const Json::Value* Chapter(const Row& row) const;

  std::vector<Row> rows_;
  int edition_ = 0;
  std::string classId_;
  // (lesson id, row index), by id; rows of one id in tree order.
  std::vector<std::pair<int, int>> rowsById_;
};
