/*
 * Flattens the chapters and lessons of one teacher into rows that hold positions and ids, and
 * reads titles and records back from the session's current document through those positions. Fill
 * must therefore run again when that document is replaced, or the positions would lead to other
 * entries or to none. A second table, sorted by lesson id, serves lookups by id. Checks are kept
 * in the rows, while download states are asked of the session's download store whenever they are
 * needed.
 */
#include "catalog/lesson_tree.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

#include "catalog/class_rows.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "store/settings_keys.h"
#include "store/shown_text.h"

namespace {

// Entry `index` of the array `key` of `owner`, or null.
const Json::Value* EntryOf(const Json::Value* owner, const char* key, Json::ArrayIndex index) {
  // Passing null through lets lookups be chained: one missing level makes every deeper one null,
  // and only the last result needs a test.
  if (owner == nullptr) return nullptr;
  const Json::Value& entries = ReadArray(*owner, key);
  return index < entries.size() ? &entries[index] : nullptr;
}

// Relies on the numeric order of the task states: whatever lies from kTaskPaused to kTaskRunning
// counts as unfinished, so a state inserted between them would too.
bool IsUnfinished(int state) { return state >= kTaskPaused && state <= kTaskRunning; }

void SetBox(CContainerUI& row, const char* name, bool checked) {
  if (auto* box = dynamic_cast<CCheckBoxUI*>(row.FindSubControl(name))) box->SetCheck(checked);
}

void SetLabel(CContainerUI& row, const std::string& text) {
  if (CControlUI* label = row.FindSubControl("label0")) label->SetText(ShownText(text));
}

}  // namespace

void LessonTree::Clear() {
  rows_.clear();
  rowsById_.clear();
  classId_.clear();
}

void LessonTree::Fill(int edition, const std::string& teacherName) {
  Clear();
  // currentClassDoc changes on this thread only, so it is read in place.
  const Json::Value& editions = ReadArray(AppSession::Instance().currentClassDoc, "list");
  // The tree is already cleared, so a bad edition leaves it empty. The negative test must come
  // first, because the cast would turn -1 into a huge unsigned index.
  if (edition < 0 || static_cast<Json::ArrayIndex>(edition) >= editions.size()) return;
  edition_ = edition;
  const Json::Value& shown = editions[edition];
  const std::optional<int> classId = ReadId(shown, "myClassId");
  if (!classId) return;
  classId_ = std::to_string(*classId);
  const std::string name = teacherName.empty() ? ReadString(shown, "teacher") : teacherName;
  const Json::Value& teachers = ReadArray(shown, "teacherDetail");
  for (Json::ArrayIndex t = 0; t < teachers.size(); ++t) {
    // Every entry with the chosen name adds its chapters, not just the first, which is why each
    // row stores its own teacher position.
    if (ReadString(teachers[t], "teacherName") != name || !ReadId(teachers[t], "teacherId")) continue;
    const Json::Value& chapters = ReadArray(teachers[t], "chapterList");
    for (Json::ArrayIndex c = 0; c < chapters.size(); ++c) {
      const std::optional<int> chapterId = ReadId(chapters[c], "id");
      // Skipping a chapter drops its lessons too. The stored positions still count skipped
      // entries, since they index the document and not the visible rows.
      if (!chapterId) continue;
      // A chapter with id 5 and lessons 71 and 72, first in the tree, gives row 0 with course id
      // -1, then rows 1 and 2 with course ids 71 and 72. The id table receives (71, 1) and (72,
      // 2).
      rows_.push_back({t, c, 0, *chapterId, -1, false});
      const Json::Value& lessons = ReadArray(chapters[c], "detailList");
      for (Json::ArrayIndex l = 0; l < lessons.size(); ++l) {
        const std::optional<int> courseId = ReadId(lessons[l], "dCourseId");
        if (!courseId) continue;
        // Must come before the push: the row count at this point is the index the new row is about
        // to take.
        rowsById_.emplace_back(*courseId, RowCount());
        rows_.push_back({t, c, l, *chapterId, *courseId, false});
        FollowDownloadState(RowCount() - 1);
      }
    }
  }
  // Entries were added in row order, and the stable sort keeps that order among equal ids.
  // LessonIndex depends on it to find the last duplicate.
  std::stable_sort(rowsById_.begin(), rowsById_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Accepts any index and is false outside the rows, so callers use it as their bounds check as
// well.
bool LessonTree::IsLesson(int index) const { return index >= 0 && index < RowCount() && rows_[index].courseId >= 0; }

bool LessonTree::IsLessonOf(int index, const std::string& chapterid, const std::string& classid) const {
  return IsLesson(index) && classid == classId_ && chapterid == std::to_string(rows_[index].chapterId);
}

bool LessonTree::IsChecked(int index) const { return index >= 0 && index < RowCount() && rows_[index].checked; }

bool LessonTree::SetChecked(int index, bool checked) {
  // Setting the value a row already has reports false, as an index out of range does.
  if (index < 0 || index >= RowCount() || rows_[index].checked == checked) return false;
  rows_[index].checked = checked;
  return true;
}

void LessonTree::SetChecks(int first, int end, bool checked, bool chapters) {
  // Both ends are clamped, so a range reaching past the rows is harmless.
  for (int i = std::max(first, 0); i < end && i < RowCount(); ++i) {
    if (chapters || IsLesson(i)) rows_[i].checked = checked;
  }
}

int LessonTree::CheckedLessons() const {
  return static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.courseId >= 0 && row.checked; }));
}

// Stops at the next chapter row or at the end of the tree. With a chapter at 0 and lessons at 1
// and 2, the result is 3; a chapter without lessons gives its own index plus one.
int LessonTree::ChapterEnd(int chapter) const {
  int end = chapter + 1;
  while (IsLesson(end)) ++end;
  return end;
}

int LessonTree::LessonIndex(const std::string& courseid) const {
  int id = 0;
  const auto [end, failed] = std::from_chars(courseid.data(), courseid.data() + courseid.size(), id);
  // The whole text must be consumed, which rejects "12a", and must equal the number written back,
  // which rejects "-0". Empty text or a number too large for int fails in the parse.
  if (failed != std::errc() || end != courseid.data() + courseid.size() || std::to_string(id) != courseid) return -1;
  // Finds the first entry beyond the id, so the one before it is the last with that id, if there
  // is one. Among (5, 1), (7, 2), (7, 9), (8, 4), looking for 7 stops at (8, 4) and returns row 9;
  // looking for 6 steps back to (5, 1) and returns -1.
  const auto after = std::upper_bound(rowsById_.begin(), rowsById_.end(), id,
                                      [](int wanted, const auto& entry) { return wanted < entry.first; });
  if (after == rowsById_.begin() || std::prev(after)->first != id) return -1;
  return std::prev(after)->second;
}

// Meant for lesson rows only: on a chapter row it would ask about course id -1.
int LessonTree::DownloadState(const Row& row) const {
  return AppSession::Instance().downloads.LessonDownloadState(std::to_string(row.courseId),
                                                              std::to_string(row.chapterId), classId_);
}

bool LessonTree::FollowDownloadState(int index) {
  // The order matters: IsLesson guards the row access, and SetChecked runs only for an unfinished
  // download. A check is never removed here.
  return IsLesson(index) && IsUnfinished(DownloadState(rows_[index])) && SetChecked(index, true);
}

const Json::Value* LessonTree::Chapter(const Row& row) const {
  const Json::Value* edition = EntryOf(&AppSession::Instance().currentClassDoc, "list", edition_);
  return EntryOf(EntryOf(edition, "teacherDetail", row.teacher), "chapterList", row.chapter);
}

std::optional<Json::Value> LessonTree::RecordOf(int index) const {
  if (!IsLesson(index)) return std::nullopt;
  const Row& row = rows_[index];
  const AppSession& session = AppSession::Instance();
  const Json::Value* edition = EntryOf(&session.currentClassDoc, "list", edition_);
  const Json::Value* teacher = EntryOf(edition, "teacherDetail", row.teacher);
  const Json::Value* chapter = EntryOf(teacher, "chapterList", row.chapter);
  const Json::Value* lesson = EntryOf(chapter, "detailList", row.lesson);
  // A lesson that was found proves that its edition, teacher and chapter were found too, so the
  // dereferences below are valid.
  if (lesson == nullptr) return std::nullopt;
  return MakeLessonRecord({*edition, *teacher, *chapter, *lesson}, session.userFolder,
                          SessionSettingText(Setting::DefaultClarity), true);
}

Json::Value LessonTree::CheckedRecords() const {
  Json::Value records(Json::arrayValue);
  for (int i = 0; i < RowCount(); ++i) {
    if (!rows_[i].checked) continue;
    // Checked chapter rows yield no record and drop out here.
    if (std::optional<Json::Value> record = RecordOf(i)) records.append(std::move(*record));
  }
  return records;
}

int LessonTree::RowKind(int index) const { return IsLesson(index) ? kLessonRow : kChapterRow; }

CControlUI* LessonTree::MakeRow(int kind) { return kind == kLessonRow ? MakeLessonRow() : MakeChapterRow(); }

// Row controls are reused for other rows, so each text, check and visibility has to be set on
// every call, even to empty or hidden.
void LessonTree::ShowRow(CControlUI* control, int index) {
  auto* row = dynamic_cast<CContainerUI*>(control);
  if (row == nullptr || index < 0 || index >= RowCount()) return;
  const Row& shown = rows_[index];
  const Json::Value* chapter = Chapter(shown);
  if (shown.courseId < 0) {
    SetLabel(*row, chapter ? ReadString(*chapter, "chapterName") : std::string());
    SetBox(*row, "checkchapter", shown.checked);
    return;
  }
  const Json::Value* lesson = EntryOf(chapter, "detailList", shown.lesson);
  const std::string subject = lesson ? ReadString(*lesson, "subject") : std::string();
  SetLabel(*row, subject);
  SetBox(*row, "check0", shown.checked);
  const int state = DownloadState(shown);
  const bool unfinished = IsUnfinished(state);
  // A lesson whose file is gone says so and offers its download again.
  const auto shows = [state, unfinished](std::string_view part) {
    // A lost file shows both this button and the lost note; the other states show a single part.
    if (part == "downloadBtn") return state == kTaskNone || state == kTaskLost;
    if (part == "lostnote") return state == kTaskLost;
    if (part == "downloadedBtn") return state == kTaskDownloaded;
    return unfinished;  // "progress0"
  };
  for (const char* name : {"downloadBtn", "downloadedBtn", "progress0", "lostnote"}) {
    if (CControlUI* part = row->FindSubControl(name)) part->SetVisible(shows(name));
  }
  // A screen reader reads the row as one sentence: the lesson and where its download stands.
  if (!unfinished) {
    // A lesson that was never downloaded is read out by its title alone.
    const char* said = state == kTaskDownloaded ? "，已下载" : state == kTaskLost ? "，文件已丢失" : "";
    row->SetAccessibleName(subject + said);
    return;
  }
  // When the store has no percentage for the task, 0 is shown.
  const int percent =
      AppSession::Instance()
          .downloads.DownloadPercent(std::to_string(shown.courseId), std::to_string(shown.chapterId), classId_)
          .value_or(0);
  // The row control may have shown another lesson's progress before.
  if (auto* progress = dynamic_cast<CProgressUI*>(row->FindSubControl("progress0"))) progress->SetValue(percent);
  row->SetAccessibleName(subject + "，正在下载 " + std::to_string(percent) + "%");
}
