#pragma once
// The class page: one edition of the open class at a time, with its tabs,
// header (name, lesson count, cover picture, exercise page), up to three
// teachers and the lesson tree of the chosen teacher: chapter rows, each
// followed by its lesson rows with check boxes, download state and play
// button. The tree and its check states live in a LessonTree; the list makes
// row controls only for the rows in view. UI thread only.

#include <cstdint>
#include <string>

#include <json/value.h>

#include "catalog/lesson_tree.h"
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
  // The download state of the lesson changed: an unfinished one is checked,
  // and its row shows the state if the list made it (else it will when it
  // scrolls into view).
  void RefreshLessonRow(const std::string& courseid, const std::string& chapterid, const std::string& classid);
  // Moves the lesson's progress bar, if its row is made and the bar shown.
  void ShowLessonProgress(const std::string& courseid, int percent);
  // Shows the number of checked lessons in "checknum".
  void UpdateCheckedCount();
  // Empties the lesson tree and its index and ends the busy mark (logout).
  void Clear();

  // The tree's row of the lesson `courseid` (of the last one where the tree
  // lists a lesson twice), or -1.
  int LessonRowIndex(const std::string& courseid) const { return m_tree.LessonIndex(courseid); }
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "class1"; }
  void InitWindow() override;

 private:
  void ShowEditionHeader(const Json::Value& edition);
  void ShowTeachers(const Json::Value& edition);
  // The tree's row that a control of a made row belongs to, or -1.
  int RowOf(const CControlUI* control);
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
  // Checks or unchecks the lessons of the rows [first, end) of the tree, and
  // the chapters too when `chapters`, shows the made rows anew, then counts.
  void SetChecks(int first, int end, bool check, bool chapters);
  CListUI* List();
  HWND MainWindow() const;

  CButtonUI* m_tabs[3] = {nullptr, nullptr, nullptr};
  CButtonUI* m_currentTab = nullptr;
  std::string m_coverUrl;
  std::string m_coverPath;
  int m_editionIndex = 0;
  LessonTree m_tree;
  std::uint64_t m_opening = 0;          // the latest OpenClass
  HWND m_busyMark = nullptr;            // the latest opening's, kept until it went
  std::uint64_t m_coverGeneration = 0;  // the latest edition shown
  bool m_showingEdition = false;        // teacher changes made by ShowEdition itself
  bool m_settingBoxes = false;          // boxes set by the page itself, counted once
};
