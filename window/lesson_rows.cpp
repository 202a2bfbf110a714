/*
 * Reads and sets the check boxes of list rows, telling the kinds of row apart by the boxes found
 * in them. Rows are looked at through casts that give null for a missing row or another type, so
 * such rows count as having no box.
 */
#include "window/lesson_rows.h"

#include <optional>

#include "store/lesson_record.h"
#include "ui/skin/controls.h"

namespace {

const CContainerUI* AsRow(const CControlUI* row) { return dynamic_cast<const CContainerUI*>(row); }

}  // namespace

bool HasRowBox(const CControlUI* row, const char* box) {
  const CContainerUI* container = AsRow(row);
  return container != nullptr && container->FindSubControl(box) != nullptr;
}

bool IsLessonRow(const CControlUI* row) { return HasRowBox(row, "check0"); }

bool IsRowChecked(const CControlUI* row, const char* box) {
  const CContainerUI* container = AsRow(row);
  const auto* check = container ? dynamic_cast<const CCheckBoxUI*>(container->FindSubControl(box)) : nullptr;
  return check != nullptr && check->GetCheck();
}

int CountCheckedLessons(CListUI& list) {
  int count = 0;
  // The bool adds 1 for a checked lesson and 0 for any other row.
  for (int i = 0; i < list.GetCount(); ++i) count += IsRowChecked(list.GetItemAt(i), "check0");
  return count;
}

int ChapterLessonsEnd(CListUI& list, int chapter) {
  // With a chapter at 3, lessons at 4 to 6 and another chapter at 7, this returns 7; a chapter
  // without lessons gives chapter + 1.
  int end = chapter + 1;
  while (end < list.GetCount() && IsLessonRow(list.GetItemAt(end))) ++end;
  return end;
}

void SetRowBoxes(CListUI& list, int first, int end, bool check, std::initializer_list<const char*> names) {
  // An end beyond the list is cut to its count, and a row lacking a named box is skipped for that
  // name.
  for (int i = first; i < end && i < list.GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(list.GetItemAt(i));
    for (const char* name : names) {
      if (auto* box = row ? dynamic_cast<CCheckBoxUI*>(row->FindSubControl(name)) : nullptr) box->SetCheck(check);
    }
  }
}

Json::Value CollectCheckedLessons(CListUI& list) {
  Json::Value records(Json::arrayValue);
  for (int i = 0; i < list.GetCount(); ++i) {
    const CControlUI* row = list.GetItemAt(i);
    if (!IsRowChecked(row, "check0")) continue;
    if (std::optional<Json::Value> record = ParseLessonRecord(row->GetUserData())) records.append(std::move(*record));
  }
  return records;
}
