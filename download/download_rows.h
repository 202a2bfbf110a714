#pragma once
// The rows of the download page's list, built in code, and where a lesson's
// rows go in it. A lesson row keeps its lesson record's text in its user
// data; headers and the empty row keep none. The caller adds a row to its
// list, which then owns it. UI thread only.
//
// The list groups lessons under a class header and a chapter header; under
// a chapter they are in ascending order of their "orders", read as a decimal
// integer from its leading sign and digits (0 when there are none).

#include <string>
#include <vector>

#include <json/value.h>

#include "ui/skin/controls.h"

// A class: "label0" its name.
CContainerUI* MakeClassHeader();
// A chapter: "checkchapter" checks its lessons, "label0" its name.
CContainerUI* MakeChapterHeader();
// The colour of an unfinished lesson's state ("label1") when it tells of no
// trouble.
inline constexpr DWORD kTaskStateColor = 0xFF999999;

// An unfinished lesson: "check0", "label0" its title, "label1" the task's
// state or why it stopped, "progress0", and "stopbtn" or "startbtn" (one shown at a time, in
// one place) and "delbtn".
CContainerUI* MakeTaskRow();
// A finished lesson: "check0", "label0" its title, "gobtn" plays it,
// "delbtn".
CContainerUI* MakeDoneRow();
// Shows on a finished lesson's row whether its file is gone: "文件已丢失"
// and "redownloadbtn" (made when first needed) instead of "gobtn".
void ShowFileLost(CContainerUI* doneRow, bool lost);
// The list has no download: points the student to "我的课程".
CContainerUI* MakeEmptyRow();

// Rows on their way into a list, in list order, each with what the
// placement below reads of it, so that placing many lessons reads each
// lesson row's record once. The caller owns the rows until MoveInto.
class StagedRows {
 public:
  int GetCount() const { return static_cast<int>(rows_.size()); }
  // The index of `row`; -1 when it is not staged.
  int GetItemIndex(const CControlUI* row) const;
  // Stages `row` (a header, or a lesson row with its record) at `index`.
  void AddAt(CContainerUI* row, int index);
  // Appends the rows to `list` in their order; the list owns them then.
  void MoveInto(CListUI& list);

  // What placement reads of a row: a lesson row's class and order, when its
  // record reads.
  struct Place {
    enum Kind { kOther, kChapter, kLesson } kind = kOther;  // kOther: a class header, the empty row
    bool readable = false;
    std::string classid;
    int order = 0;
  };
  const Place& PlaceAt(int index) const { return places_[index]; }

 private:
  std::vector<CContainerUI*> rows_;
  std::vector<Place> places_;
};

// Where `record`'s lesson row goes among the rows from `start` (the row after
// its chapter header): before the first row without user data (the next
// header) or of a greater order, so a lesson goes after those of an equal
// order. A lesson row whose record does not read is passed over.
int FindLessonSlot(CListUI& list, int start, const Json::Value& record);
int FindLessonSlot(const StagedRows& rows, int start, const Json::Value& record);
// Where a new chapter header for `record` goes among the rows from `start`
// (the row after its class header): after every row of its class, so the
// chapters already shown keep their lessons together (lesson orders start
// again in every chapter, so they say nothing about where a chapter goes).
// The class's rows end at the next class header, the empty row or a lesson
// of another class.
int FindChapterSlot(CListUI& list, int start, const Json::Value& record);
int FindChapterSlot(const StagedRows& rows, int start, const Json::Value& record);
// The index of the first lesson row of `courseid`; -1 when there is none.
int FindRowByCourse(CListUI& list, const std::string& courseid);
