#pragma once
// The download manager page: two tabs over one list "wholelist", the finished
// downloads ("yixiazai") and the unfinished ones ("zhengzaixiazai"). Lessons
// are grouped under a class header and a chapter header and ordered as
// download/download_rows.h says. An unfinished lesson's row shows its task's
// state and progress with start, stop and delete buttons; a finished one's
// plays or deletes it. Check boxes, "quanxuan" and "checknum" serve the bulk
// buttons "kaishi", "zanting" (unfinished tab only) and "shanchu".
//
// UI thread only. The rows read the download store (store/download_store.h)
// as they are built; the engine's views (download_views.h) call
// RefreshTaskRow, ShowTaskProgress and OnLessonFinished.
//
// The delete confirmation is modal, and the UI thread keeps handling
// messages inside it: while it is open, and until the
// deletion it asked for is done, every change of the list's rows waits and
// is applied afterwards, so no row the deletion is about to remove goes
// away under it.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

#include "download/download_engine.h"
#include "window/child_panel.h"

class CButtonUI;
class CContainerUI;
class CListUI;

class CDownloadPanel : public ChildPanel {
 public:
  explicit CDownloadPanel(DownloadEngine& engine = DownloadEngine::Instance());

  // Rebuilds "wholelist" from the finished (tab 0) or unfinished (tab 1) records
  // and highlights that tab; the check boxes start unchecked.
  void ShowDownloadList(int tab);
  // Inserts the row of a finished lesson, with its class and chapter headers
  // when the list has none yet.
  void AddDownloadedRow(const Json::Value& record);
  // Shows the task's state (or why it stopped), its start or stop button and
  // its progress in the lesson's row of the unfinished tab; in the finished
  // tab, whether its file is lost, and the row goes when the lesson is no
  // longer finished (downloaded again).
  void RefreshTaskRow(const std::string& courseid, const std::string& chapterid, const std::string& classid);
  // The task row's "progress0", if it has a row and the bar is visible.
  void ShowTaskProgress(const std::string& courseid, int percent);
  // A lesson finished downloading: its task row leaves the unfinished list
  // (with its chapter and class headers when they are left without rows);
  // when `pageShown` and the finished tab is the one shown, its finished row
  // comes in.
  void OnLessonFinished(const Json::Value& record, bool pageShown);
  // Logout: the indexes and the list emptied.
  void Clear();
  // 0: finished downloads, 1: unfinished ones.
  int CurrentListTab() const { return m_tab; }
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "downloadpanel"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Where a task's row is, by its lesson id (courseid).
  struct TaskRowEntry {
    std::string courseid;
    std::string classid;
    std::string chapterid;
    std::string teacherid;
    CContainerUI* row = nullptr;  // owned by the list
  };

  void HighlightTab(CButtonUI* tab);
  // The row of a finished lesson.
  CContainerUI* MakeFinishedRow(const Json::Value& record);
  // Puts a lesson row built for `record` under its headers, making them when
  // there are none yet: in the list, or among the rows staged for it
  // (download/download_rows.h), as a whole list is built.
  template <class Rows>
  void InsertLessonRow(Rows& rows, CContainerUI* row, const Json::Value& record);
  // Takes a lesson row out of the list and its index, and the chapter and
  // class headers that are left without rows under them.
  void RemoveLessonRow(CListUI& list, CControlUI* row);
  void RemoveEmptyHeadersAbove(CListUI& list, int index);
  // Deletes a lesson from the documents, its row and its files; `clickedRow`
  // is its row when known.
  void DeleteLesson(CListUI& list, const Json::Value& record, CControlUI* clickedRow);
  // Asks for confirmation, then runs `deletion`, balances the tasks and shows
  // the empty row when nothing is left; the list's held changes follow.
  void DeleteAfterConfirmation(const std::function<void(CListUI&)>& deletion);
  // While a deletion is in progress, keeps `change` for after it and returns
  // true; otherwise returns false and the caller makes the change now.
  bool HoldWhileDeleting(std::function<void()> change);
  void PauseCheckedTasks(CListUI& list);
  void SetBoxes(CListUI& list, int first, int end, bool check, std::initializer_list<const char*> names);
  void RefreshCheckedCount();
  void OnRowButton(const std::string& name, CControlUI* sender);
  CListUI* List();

  DownloadEngine& m_engine;
  CButtonUI* m_currentTab = nullptr;
  int m_tab = 0;
  std::map<std::string, TaskRowEntry> m_taskRowIndex;         // unfinished tab only
  std::map<std::string, CContainerUI*> m_doneRowIndex;        // finished tab only: courseid
  std::map<std::string, CContainerUI*> m_classHeaderIndex;    // classid
  std::map<std::string, CContainerUI*> m_chapterHeaderIndex;  // chapterid
  bool m_deleting = false;                                    // a confirmation is open or its deletion runs
  std::vector<std::function<void()>> m_heldChanges;           // list changes that came meanwhile
  bool m_settingBoxes = false;                                // counted once the boxes are set
};
