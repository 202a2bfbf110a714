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

#include <json/value.h>

#include "ui/skin/controls.h"

// A class: "label0" its name.
CContainerUI* MakeClassHeader();
// A chapter: "checkchapter" checks its lessons, "label0" its name.
CContainerUI* MakeChapterHeader();
// An unfinished lesson: "check0", "label0" its title, "label1" the task's
// state, "progress0", and "stopbtn" or "startbtn" (one shown at a time, in
// one place) and "delbtn".
CContainerUI* MakeTaskRow();
// A finished lesson: "check0", "label0" its title, "gobtn" plays it,
// "delbtn".
CContainerUI* MakeDoneRow();
// The list has no download: points the student to "我的课程".
CContainerUI* MakeEmptyRow();

// Where `record`'s lesson row goes among the rows from `start` (the row after
// its chapter header): before the first row without user data (the next
// header) or of a greater order, so a lesson goes after those of an equal
// order.
int FindLessonSlot(CListUI& list, int start, const Json::Value& record);
// Where a new chapter header for `record` goes among the rows from `start`
// (the row after its class header): after every row of its class, so the
// chapters already shown keep their lessons together (lesson orders start
// again in every chapter, so they say nothing about where a chapter goes).
// The class's rows end at the next class header, the empty row or a lesson
// of another class.
int FindChapterSlot(CListUI& list, int start, const Json::Value& record);
// The index of the first lesson row of `courseid`; -1 when there is none.
int FindRowByCourse(CListUI& list, const std::string& courseid);
