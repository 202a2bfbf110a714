/*
 * Builds the rows of the download list and works out where a lesson or chapter row belongs. Both
 * placements are templates over a function that gives a row's Place, so a live CListUI and a
 * StagedRows follow the same rules: the list parses a row's record when the scan reaches it, while
 * StagedRows keeps the Place read when the row was staged. A row's kind is told from its user data
 * and its chapter check box, so a lesson row needs its record set before it is staged or compared.
 */
#include "download/download_rows.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "store/json_read.h"
#include "store/lesson_record.h"
#include "window/lesson_rows.h"
#include "window/row_parts.h"

namespace {

constexpr DWORD kRowBackground = 0xFF222429;
constexpr DWORD kLessonText = 0xFFAAAAAA;
constexpr RECT kTextPadding = {20, 0, 0, 0};

constexpr FloatingButton kDeleteButton = {
    "delbtn", "删除", "img/buttons/icon16_del_01.png", "img/buttons/icon16_del_02.png", "16", "16", "846,12,0,0"};

// "check0" and the lesson's title: how every lesson row begins.
CContainerUI* NewLessonRow() {
  CContainerUI* row = NewRow(kRowBackground, 40);
  AddCheckBox(row, "check0");
  AddLabel(row, "label0", kLessonText, kTextPadding)->SetAttribute("font", "2");
  return row;
}

CLabelUI* AddText(CContainerUI* row, const char* text, DWORD textColor) {
  CLabelUI* label = AddLabel(row, "", textColor, kTextPadding);
  label->SetText(text);
  label->SetAttribute("font", "2");
  return label;
}

// The lesson's order: the sign and digits "orders" starts with, clamped to
// the int range; 0 when it starts with no digit after the sign.
int OrderOf(const Json::Value& record) {
  // Only the leading number counts: "-12a" gives -12, and "a12" gives 0.
  const std::string text = ReadText(record, "orders");
  const bool hasSign = !text.empty() && (text[0] == '-' || text[0] == '+');
  long long value = 0;
  for (size_t i = hasSign ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capped at INT_MAX + 1 on each digit, so a long run of digits cannot overflow the long long.
    // The extra 1 leaves room for INT_MIN once the sign is applied.
    value = std::min(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  // With the value capped at 2147483648, a minus sign gives -2147483648, which fits an int;
  // without one it is brought down to 2147483647.
  return static_cast<int>(hasSign && text[0] == '-' ? -value : std::min(value, static_cast<long long>(INT_MAX)));
}

std::optional<Json::Value> RecordOfRow(CListUI& list, int index) {
  return ParseLessonRecord(list.GetItemAt(index)->GetUserData());
}

StagedRows::Place PlaceOfRow(const CControlUI* row) {
  StagedRows::Place place;
  // Empty user data marks a row that is no lesson; among those, the "checkchapter" box tells a
  // chapter header from a class header or the empty row.
  if (row->GetUserData().empty()) {
    place.kind = HasRowBox(row, "checkchapter") ? StagedRows::Place::kChapter : StagedRows::Place::kOther;
    return place;
  }
  place.kind = StagedRows::Place::kLesson;
  // When the record does not parse, the row stays a lesson with readable false, so a scan passes
  // over it instead of taking it for the end of the group.
  if (const std::optional<Json::Value> record = ParseLessonRecord(row->GetUserData())) {
    place.readable = true;
    place.classid = ReadText(*record, "classid");
    place.order = OrderOf(*record);
  }
  return place;
}

// The two placements over the places of rows [start, count), each read by
// `placeAt(index)` when it is reached.
template <class PlaceAt>
int LessonSlot(int start, int count, const Json::Value& record, const PlaceAt& placeAt) {
  // With orders 1, 3, 3, 5 under the chapter, a new 3 passes both equal rows and takes the place
  // of the 5; a new 9 goes to the next header or the end.
  const int order = OrderOf(record);
  for (int i = start; i < count; ++i) {
    // The reference serves both callers: it keeps alive a Place returned by value from a list row,
    // and avoids a copy when the Place is held by StagedRows.
    const StagedRows::Place& place = placeAt(i);
    if (place.kind != StagedRows::Place::kLesson || (place.readable && order < place.order)) return i;
  }
  return count;
}

template <class PlaceAt>
int ChapterSlot(int start, int count, const Json::Value& record, const PlaceAt& placeAt) {
  // Chapter headers do not stop the scan. With a class header at 0, a chapter at 1, its lessons at
  // 2 and 3 and the next class header at 4, a scan from 1 returns 4.
  const std::string classid = ReadText(record, "classid");
  for (int i = start; i < count; ++i) {
    const StagedRows::Place& place = placeAt(i);
    if (place.kind == StagedRows::Place::kOther) return i;  // a class header or the empty row
    if (place.kind == StagedRows::Place::kLesson && place.readable && place.classid != classid) return i;
  }
  return count;
}

}  // namespace

int StagedRows::GetItemIndex(const CControlUI* row) const {
  const auto found = std::find(rows_.begin(), rows_.end(), row);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void StagedRows::AddAt(CContainerUI* row, int index) {
  // Both vectors change at the same index, so places_[i] always describes rows_[i]. The Place is
  // read once, here; user data set on the row later would not be seen.
  places_.insert(places_.begin() + index, PlaceOfRow(row));
  rows_.insert(rows_.begin() + index, row);
}

void StagedRows::MoveInto(CListUI& list) {
  for (CContainerUI* row : rows_) list.Add(row);
  // Only the pointers are forgotten, since the list now owns the rows; the object can then stage a
  // new set.
  rows_.clear();
  places_.clear();
}

CContainerUI* MakeClassHeader() {
  CContainerUI* row = NewRow(kRowBackground, 60);
  AddLabel(row, "label0", 0xFFDDDDDD, kTextPadding)->SetAttribute("font", "4");
  return row;
}

CContainerUI* MakeChapterHeader() {
  CContainerUI* row = NewRow(0xFF33353A, 40);
  AddCheckBox(row, "checkchapter");
  AddLabel(row, "label0", 0xFFBBBBBB, kTextPadding)->SetAttribute("font", "2");
  return row;
}

CContainerUI* MakeTaskRow() {
  CContainerUI* row = NewLessonRow();
  // Right-aligned above the progress bar: room for why a download stopped.
  AddFloatingNote(row, "label1", "暂停下载", kTaskStateColor, "548,6,0,0", "226");
  AddDownloadProgress(row, "648,28,0,0");
  AddFloatingButton(
      row, {"stopbtn", "暂停下载", "img/buttons/d_stop_01.png", "img/buttons/d_stop_02.png", "16", "16", "792,12,0,0"});
  AddFloatingButton(row, {"startbtn", "开始下载", "img/buttons/d_start_01.png", "img/buttons/d_start_02.png", "16",
                          "16", "792,12,0,0"});
  AddFloatingButton(row, kDeleteButton);
  // Stop and start share a place: the task's state shows one of them.
  row->FindSubControl("stopbtn")->SetVisible(false);
  return row;
}

CContainerUI* MakeDoneRow() {
  CContainerUI* row = NewLessonRow();
  AddFloatingButton(row, {"gobtn", "播放", "img/buttons/icon16_play_01.png", "img/buttons/icon16_play_02.png", "16",
                          "16", "770,12,0,0"});
  AddFloatingButton(row, kDeleteButton);
  return row;
}

void ShowFileLost(CContainerUI* doneRow, bool lost) {
  // The row can be switched either way and repeatedly: the play button is shown exactly when the
  // note and the download button are not.
  if (CControlUI* play = doneRow->FindSubControl("gobtn")) play->SetVisible(!lost);
  CControlUI* note = doneRow->FindSubControl("lostnote");
  CControlUI* again = doneRow->FindSubControl("redownloadbtn");
  // The note and the button are made together, so looking for the note alone is enough to avoid
  // making either twice. A row whose file was never lost gets neither.
  if (lost && note == nullptr) {
    note = AddLostFileNote(doneRow);
    again = AddTextButton(doneRow, "redownloadbtn", "重新下载", "700,10,0,0", "64");
  }
  if (note) note->SetVisible(lost);
  if (again) again->SetVisible(lost);
}

CContainerUI* MakeEmptyRow() {
  CContainerUI* row = NewRow(kRowBackground, 60);
  auto* icon = new CLabelUI;
  icon->SetBkImage("img/buttons/icon32_empty.png");
  icon->SetFixedWidth(24);
  icon->SetFixedHeight(24);
  // 18 above, 24 for the icon and 18 below add up to the 60 given to NewRow.
  icon->SetPadding({200, 18, 0, 18});
  row->Add(icon);
  AddText(row, "列表为空，把课程下载到本地，学习更方便噢！", kLessonText);
  AddText(row, "\"我的课程\"", 0xFF7FAF41);
  return row;
}

int FindLessonSlot(CListUI& list, int start, const Json::Value& record) {
  return LessonSlot(start, list.GetCount(), record, [&list](int i) { return PlaceOfRow(list.GetItemAt(i)); });
}

int FindLessonSlot(const StagedRows& rows, int start, const Json::Value& record) {
  // The explicit return type hands out the stored Place by reference; a plain lambda would copy
  // it, class id included, for each row scanned.
  return LessonSlot(
      start, rows.GetCount(), record, [&rows](int i) -> const auto& { return rows.PlaceAt(i); });
}

int FindChapterSlot(CListUI& list, int start, const Json::Value& record) {
  return ChapterSlot(start, list.GetCount(), record, [&list](int i) { return PlaceOfRow(list.GetItemAt(i)); });
}

int FindChapterSlot(const StagedRows& rows, int start, const Json::Value& record) {
  return ChapterSlot(
      start, rows.GetCount(), record, [&rows](int i) -> const auto& { return rows.PlaceAt(i); });
}

int FindRowByCourse(CListUI& list, const std::string& courseid) {
  // Parses the records row by row until one matches, so the cost grows with the list; rows that
  // give no record are skipped.
  for (int i = 0; i < list.GetCount(); ++i) {
    const std::optional<Json::Value> row = RecordOfRow(list, i);
    if (row && ReadText(*row, "courseid") == courseid) return i;
  }
  return -1;
}
