#pragma once
// The rows of the lesson lists ("wholelist" of the class page and of the
// download page) share one convention: a lesson row has a "check0" box; a
// chapter row has a "checkchapter" box and is followed by its lessons;
// other rows (class headers, the empty row) have neither box. The download
// page's lesson rows keep their lesson record (store/lesson_record.h) as
// text in their user data; the class page makes a row's record when it is
// asked for. UI thread only.

#include <functional>
#include <initializer_list>
#include <optional>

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
// The records of the checked lesson rows, in list order, as a JSON array;
// `recordOf` gives a row's record, and a row it gives none for is left out.
Json::Value CollectCheckedLessons(CListUI& list,
                                  const std::function<std::optional<Json::Value>(const CControlUI& row)>& recordOf);
// The same for rows that keep their record as text in their user data; a
// row whose user data is no lesson record is left out.
Json::Value CollectCheckedLessons(CListUI& list);
