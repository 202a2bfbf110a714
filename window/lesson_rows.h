#pragma once
// The rows of the lesson lists ("wholelist" of the class page and of the
// download page) share one convention: a lesson row has a "check0" box; a
// chapter row has a "checkchapter" box and is followed by its lessons;
// other rows (class headers, the empty row) have neither box. The download
// page's lesson rows keep their lesson record (store/lesson_record.h) as
// text in their user data. (The class page keeps its tree and check states
// apart from its rows, catalog/lesson_tree.h.) UI thread only.

#include <initializer_list>

#include <json/value.h>

class CControlUI;
class CListUI;

// Whether `row` has a box named `box` ("check0", "checkchapter").
bool HasRowBox(const CControlUI* row, const char* box);
// Whether `row` is a lesson row (it has a "check0" box).
bool IsLessonRow(const CControlUI* row);
// Whether `row` has a box named `box` and it is checked.
bool IsRowChecked(const CControlUI* row, const char* box);
// The number of checked lesson rows.
int CountCheckedLessons(CListUI& list);
// The index after the lesson rows that follow the row at `chapter`.
int ChapterLessonsEnd(CListUI& list, int chapter);
// Checks or unchecks the boxes named in `names` of the rows [first, end).
void SetRowBoxes(CListUI& list, int first, int end, bool check, std::initializer_list<const char*> names);
// The records of the checked lesson rows, in list order, as a JSON array,
// from the record text in their user data; a row whose user data is no
// lesson record is left out.
Json::Value CollectCheckedLessons(CListUI& list);
