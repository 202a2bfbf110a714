#pragma once
// The class page: one edition of the open class at a time, with its tabs,
// header (name, lesson count, cover picture, exercise page), up to three
// teachers and the lesson tree of the chosen teacher: chapter rows, each
// followed by its lesson rows with check boxes, download state and play
// button. UI thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "window/child_panel.h"

class CButtonUI;
class CContainerUI;
class CListUI;

class ClassPanel1 : public ChildPanel {
 public:
  ClassPanel1() : ChildPanel("class1.xml") {}

  // Opens a class: asks the service for its course detail on a worker. Only
  // the answer of the latest opening, and only a successful one, reaches
  // currentClassDoc and this page, which then shows edition 0 and asks the
  // main window to show it (WM_SHOW_CLASS_DETAIL). Meanwhile the page's busy
  // mark covers the class shown before; when the answer is slow the page
  // asks to be shown with "正在加载…", and when it is not a success the page
  // shows the failure with "重试" (currentClassDoc is left as it was).
  void OpenClass(const std::string& classId);
  // Shows edition `index` of currentClassDoc (edition 0 for an index it has
  // no tab for).
  void ShowEdition(int index);
  // Fills the lesson tree with the chapters of the shown edition's teachers
  // named `teacherName` (the edition's default teacher when empty), then
  // shows the number of checked lessons.
  void BuildLessonTree(const std::string& teacherName);
  // Shows the download state of the lesson in its row, if it has one.
  void RefreshLessonRow(const std::string& courseid, const std::string& chapterid, const std::string& classid);
  // Moves the lesson's progress bar, if it has a row whose bar is shown.
  void ShowLessonProgress(const std::string& courseid, int percent);
  // Shows the number of checked lessons in "checknum".
  void UpdateCheckedCount();
  // Empties the lesson tree and its index and ends the busy mark (logout).
  void Clear();

  // The lesson row of the lesson `courseid` (of the last one where the tree
  // lists a lesson twice), or null.
  CContainerUI* LessonRow(const std::string& courseid) const;
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "class1"; }
  void InitWindow() override;

 private:
  void ShowEditionHeader(const Json::Value& edition);
  void ShowTeachers(const Json::Value& edition);
  // BuildLessonTree without counting the checked lessons.
  void FillLessonTree(const std::string& teacherName);
  // Shows the download state of the lesson in `row`.
  void ShowLessonState(CContainerUI* row, const std::string& courseid, const std::string& chapterid,
                       const std::string& classid);
  // The record of the lesson of a lesson row of the tree (with the download
  // flag), made from currentClassDoc; nullopt for any other row.
  std::optional<Json::Value> LessonRecordOf(const CControlUI* row) const;
  void HighlightTab(CButtonUI* tab);
  // The opening of `classId` failed: its message and "重试" over the page,
  // which asks to be shown.
  void ShowOpeningFailure(const std::string& classId, bool refused);
  // Downloads the shown edition's cover picture on a worker and shows it if
  // that edition is still the one shown.
  void LoadCover(const std::string& url);
  // The download buttons: one lesson, the checked ones, or pausing the
  // checked ones, handed to the main window.
  void RequestDownloads(const TNotifyUI& msg);
  // Checks or unchecks the boxes named in `names` of the rows [first, end)
  // of the tree, then counts once.
  void SetBoxes(int first, int end, bool check, std::initializer_list<const char*> names);
  CListUI* List();
  HWND MainWindow() const;

  CButtonUI* m_tabs[3] = {nullptr, nullptr, nullptr};
  CButtonUI* m_currentTab = nullptr;
  std::string m_coverUrl;
  std::string m_coverPath;
  int m_editionIndex = 0;
  // A lesson row and where its lesson stands in the edition the tree shows:
  // the indexes of its teacher, chapter and lesson in their arrays. A row
  // keeps only its entry's index, as its tag: the record, of half a
  // kilobyte, is made when the row is played or downloaded.
  struct LessonRowPlace {
    CContainerUI* row;  // owned by the page's list
    Json::ArrayIndex teacher, chapter, lesson;
  };
  std::vector<LessonRowPlace> m_lessonRows;
  int m_treeEdition = 0;  // the edition of m_lessonRows
  // (lesson id, index in m_lessonRows), by id; rows of one id in tree order.
  std::vector<std::pair<int, std::size_t>> m_rowsById;
  std::uint64_t m_opening = 0;          // the latest OpenClass
  HWND m_busyMark = nullptr;            // the latest opening's, kept until it went
  std::uint64_t m_coverGeneration = 0;  // the latest edition shown
  bool m_showingEdition = false;        // teacher changes made by ShowEdition itself
  bool m_settingBoxes = false;          // counted once the boxes are set
};
