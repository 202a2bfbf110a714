/*
 * Shows either the finished or the unfinished lessons of the download store as rows under class
 * and chapter headers, and turns clicks on them into engine calls and download requests. Indexes
 * from ids to row pointers let a report reach its row without searching the list; they must lose
 * an entry whenever the list loses that row. State is read from the store afresh at each refresh.
 * While a deletion is being confirmed, changes that add or remove rows are held, then replayed in
 * order.
 */
#include "download/download_panel.h"

#include <algorithm>
#include <optional>

#include "download/download_notices.h"
#include "download/download_requests.h"
#include "download/download_rows.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "store/shown_text.h"
#include "ui/skin/controls.h"
#include "window/lesson_rows.h"
#include "window/row_parts.h"
#include "window/typed_message.h"

namespace {

constexpr UINT_PTR kCountTimer = 1;
// The count waits this long after a click on a lesson's box, so that the box has taken its new
// state by then.
constexpr UINT kCountTimerMs = 100;

struct TabImages {
  const char* name;
  const char* normal;
  const char* highlighted;
};
// The position is the tab number: 0 lists the finished lessons, 1 the unfinished ones.
constexpr TabImages kTabs[] = {
    {"yixiazai", "img/buttons/btn-down-01.png", "img/buttons/btn-down-03.png"},
    {"zhengzaixiazai", "img/buttons/btn-downing-01.png", "img/buttons/btn-downing-03.png"},
};

std::string CountText(int count) { return "已选择" + std::to_string(count) + "个课程"; }

void SetLabel(CContainerUI* row, const char* name, const std::string& text) {
  if (CControlUI* label = row->FindSubControl(name)) label->SetText(ShownText(text));
}

DownloadStore& Downloads() { return AppSession::Instance().downloads; }

int StateOf(const Json::Value& record) { return Downloads().RecordDownloadState(record); }

// The record is the text stored in the row when it was built, so it identifies the lesson, but its
// present state has to be asked of the store.
std::optional<Json::Value> RecordOfRow(const CControlUI* row) {
  if (row == nullptr) return std::nullopt;
  return ParseLessonRecord(row->GetUserData());
}

}  // namespace

CDownloadPanel::CDownloadPanel(DownloadEngine& engine) : ChildPanel("download.xml"), m_engine(engine) {}

// Null when the skin has no such control or it is not a list; callers check before use.
CListUI* CDownloadPanel::List() { return dynamic_cast<CListUI*>(m_PaintManager.FindControl("wholelist")); }

// True means the change was queued and the caller must return at once; false means it goes ahead
// itself. A held change runs after the caller has returned, so it has to capture its arguments by
// value.
bool CDownloadPanel::HoldWhileDeleting(std::function<void()> change) {
  if (!m_deleting) return false;
  m_heldChanges.push_back(std::move(change));
  return true;
}

void CDownloadPanel::HighlightTab(CButtonUI* tab) {
  // Both tabs: the skin highlights one before any list is shown.
  for (const TabImages& images : kTabs) {
    if (auto* button = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl(images.name))) {
      button->SetNormalImage(button == tab ? images.highlighted : images.normal);
    }
  }
  // Notify compares the clicked tab with this one, so a click on the tab already shown does not
  // rebuild the list and lose the checks.
  m_currentTab = tab;
}

void CDownloadPanel::ShowDownloadList(int tab) {
  if (HoldWhileDeleting([this, tab] { ShowDownloadList(tab); })) return;
  // Anything but 1 becomes 0, which keeps the index into kTabs in range.
  m_tab = tab == 1 ? 1 : 0;
  for (const char* name : {"kaishi", "zanting"}) {
    if (CControlUI* button = m_PaintManager.FindControl(name)) button->SetVisible(m_tab == 1);
  }
  HighlightTab(dynamic_cast<CButtonUI*>(m_PaintManager.FindControl(kTabs[m_tab].name)));
  if (auto* all = dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl("quanxuan"))) {
    // Changing the box can raise a selection change; the flag keeps Notify from recounting rows
    // that are about to go.
    m_settingBoxes = true;
    all->SetCheck(false);
    m_settingBoxes = false;
  }
  if (CControlUI* count = m_PaintManager.FindControl("checknum")) count->SetText(CountText(0));
  // The indexes point at rows of the old list, so they are emptied together with it; a leftover
  // entry would lead a later report to a removed row.
  m_taskRowIndex.clear();
  m_doneRowIndex.clear();
  m_classHeaderIndex.clear();
  m_chapterHeaderIndex.clear();
  CListUI* list = List();
  if (list == nullptr) return;
  list->RemoveAll();
  list->SetChildPadding(3);
  list->SetAttribute("vscrollbar", "true");

  const Json::Value records = m_tab == 0 ? Downloads().FinishedRecords() : Downloads().UnfinishedRecords();
  if (records.empty()) {
    list->Add(MakeEmptyRow());
    return;
  }
  // Placed among staged rows, which keep what placement reads of each.
  StagedRows rows;
  for (const Json::Value& record : records) {
    if (m_tab == 0) {
      InsertLessonRow(rows, MakeFinishedRow(record), record);
      continue;
    }
    CContainerUI* row = MakeTaskRow();
    SetLabel(row, "label0", ReadString(record, "coursename"));
    row->SetUserData(LessonRecordText(record));
    const std::string courseid = ReadText(record, "courseid");
    // The entry has to be there before the refresh below, which finds the row through this index
    // and not through the list, where the row has not been placed yet.
    m_taskRowIndex[courseid] = {courseid, ReadText(record, "classid"), ReadText(record, "chapterid"),
                                ReadText(record, "teacherid"), row};
    RefreshTaskRow(courseid, ReadText(record, "chapterid"), ReadText(record, "classid"));
    InsertLessonRow(rows, row, record);
  }
  rows.MoveInto(*list);
}

// Builds and indexes the row but does not place it; the caller inserts it, into staged rows or the
// live list.
CContainerUI* CDownloadPanel::MakeFinishedRow(const Json::Value& record) {
  CContainerUI* row = MakeDoneRow();
  SetLabel(row, "label0", ReadString(record, "coursename"));
  row->SetUserData(LessonRecordText(record));
  if (StateOf(record) == kTaskLost) ShowFileLost(row, true);
  m_doneRowIndex[ReadText(record, "courseid")] = row;
  return row;
}

// The tab is not checked here: the caller makes sure that the finished list is the one shown.
void CDownloadPanel::AddDownloadedRow(const Json::Value& record) {
  if (HoldWhileDeleting([this, record] { AddDownloadedRow(record); })) return;
  CListUI* list = List();
  if (list == nullptr) return;
  InsertLessonRow(*list, MakeFinishedRow(record), record);
}

// Works on staged rows and on the live list alike. For the first lesson of an empty list the class
// header goes to 0, the search for the chapter's place starts at 1 and the one for the lesson's
// place just below the chapter header. A lesson of another class then puts its header at 0 and
// pushes the first class down, which is why positions are asked for afresh and never stored.
template <class Rows>
void CDownloadPanel::InsertLessonRow(Rows& rows, CContainerUI* row, const Json::Value& record) {
  const std::string classid = ReadText(record, "classid");
  const std::string chapterid = ReadText(record, "chapterid");
  // A class new to the list goes to the very top.
  auto classHeader = m_classHeaderIndex.find(classid);
  if (classHeader == m_classHeaderIndex.end()) {
    CContainerUI* header = MakeClassHeader();
    SetLabel(header, "label0", ReadString(record, "classname"));
    rows.AddAt(header, 0);
    classHeader = m_classHeaderIndex.emplace(classid, header).first;
  }
  auto chapterHeader = m_chapterHeaderIndex.find(chapterid);
  if (chapterHeader == m_chapterHeaderIndex.end()) {
    CContainerUI* header = MakeChapterHeader();
    SetLabel(header, "label0", ReadString(record, "chaptername"));
    rows.AddAt(header, FindChapterSlot(rows, rows.GetItemIndex(classHeader->second) + 1, record));
    chapterHeader = m_chapterHeaderIndex.emplace(chapterid, header).first;
  }
  rows.AddAt(row, FindLessonSlot(rows, rows.GetItemIndex(chapterHeader->second) + 1, record));
}

// Brings one row in line with the store. A lesson without a row in the shown tab is ignored, so
// callers need not know which tab is open.
void CDownloadPanel::RefreshTaskRow(const std::string& courseid, const std::string& chapterid,
                                    const std::string& classid) {
  const int state = Downloads().LessonDownloadState(courseid, chapterid, classid);
  if (m_tab == 0) {
    const auto done = m_doneRowIndex.find(courseid);
    if (done == m_doneRowIndex.end()) return;
    // Only the look of the row changes here, so this need not wait for a deletion being confirmed.
    if (state == kTaskDownloaded || state == kTaskLost) {
      ShowFileLost(done->second, state == kTaskLost);
      return;
    }
    // Downloaded again: the lesson is in the unfinished tab now.
    if (HoldWhileDeleting([this, courseid, chapterid, classid] { RefreshTaskRow(courseid, chapterid, classid); })) {
      return;
    }
    if (CListUI* list = List()) {
      RemoveLessonRow(*list, done->second);
      if (list->GetCount() == 0) list->Add(MakeEmptyRow());
    }
    return;
  }
  const auto entry = m_taskRowIndex.find(courseid);
  if (entry == m_taskRowIndex.end()) return;
  CContainerUI* row = entry->second.row;
  CControlUI* stop = row->FindSubControl("stopbtn");
  CControlUI* start = row->FindSubControl("startbtn");
  // Both buttons are hidden first and one is shown again below: stop for a waiting or running
  // lesson, start for the rest.
  if (stop) stop->SetVisible(false);
  if (start) start->SetVisible(false);
  const bool queued = state == kTaskWaiting || state == kTaskRunning;
  const DownloadNote note = m_engine.NoteOf(courseid);
  if (auto* label = dynamic_cast<CLabelUI*>(row->FindSubControl("label1"))) {
    // A note wins over the state: a lesson paused by a full disk says so instead of the plain
    // paused text.
    label->SetText(note != DownloadNote::kNone ? DownloadNoteText(note)
                   : state == kTaskWaiting     ? "等待下载"
                   : state == kTaskRunning     ? "正在下载"
                                               : "暂停下载");
    // Starting over is news about a download that goes on, so it keeps the normal colour.
    const bool trouble = note != DownloadNote::kNone && note != DownloadNote::kStartingOver;
    label->SetTextColor(trouble ? kRowTroubleColor : kTaskStateColor);
  }
  if (CControlUI* shown = queued ? stop : start) shown->SetVisible(true);
  // Without a known percentage the bar stays as it was.
  if (const std::optional<int> percent = Downloads().DownloadPercent(courseid, chapterid, classid)) {
    ShowTaskProgress(courseid, *percent);
  }
}

// The task index is filled only for the unfinished tab, so progress arriving while the finished
// one is shown changes nothing. No row is added or removed, so this runs during a confirmation
// too.
void CDownloadPanel::ShowTaskProgress(const std::string& courseid, int percent) {
  const auto entry = m_taskRowIndex.find(courseid);
  if (entry == m_taskRowIndex.end()) return;
  auto* progress = dynamic_cast<CProgressUI*>(entry->second.row->FindSubControl("progress0"));
  if (progress && progress->IsVisible()) progress->SetValue(percent);
}

void CDownloadPanel::OnLessonFinished(const Json::Value& record, bool pageShown) {
  // Held until the deletion is done; a lesson it deleted has no row to move.
  if (HoldWhileDeleting([this, record, pageShown] {
        if (StateOf(record) == kTaskDownloaded) OnLessonFinished(record, pageShown);
      })) {
    return;
  }
  CListUI* list = List();
  if (list == nullptr) return;
  const auto entry = m_taskRowIndex.find(ReadText(record, "courseid"));
  // On the unfinished tab the lesson's row leaves; on the finished tab this index is empty and the
  // lesson may gain a row below instead.
  if (entry != m_taskRowIndex.end()) {
    RemoveLessonRow(*list, entry->second.row);
    if (list->GetCount() == 0) list->Add(MakeEmptyRow());
  }
  if (pageShown && m_tab == 0) AddDownloadedRow(record);
}

// Takes out a row, its index entries and any header left with nothing under it. The entries go
// first, matched by pointer, because the list may destroy the row on removal. Afterwards the same
// index names whatever followed the row.
void CDownloadPanel::RemoveLessonRow(CListUI& list, CControlUI* row) {
  const int index = list.GetItemIndex(row);
  if (index < 0) return;
  std::erase_if(m_taskRowIndex, [row](const auto& entry) { return entry.second.row == row; });
  std::erase_if(m_doneRowIndex, [row](const auto& entry) { return entry.second == row; });
  list.RemoveAt(index);
  RemoveEmptyHeadersAbove(list, index);
}

// The index is the place the removed row had. With a class at 0, a chapter at 1 and its only
// lesson removed from 2, the chapter is above and no lesson follows, so it goes; the index becomes
// 1, the class is above with no chapter following, so it goes too and the list is empty.
void CDownloadPanel::RemoveEmptyHeadersAbove(CListUI& list, int index) {
  // The headers are judged by the rows left under them, not by the
  // documents: those may already have moved on (a lesson that finished
  // while a deletion was being confirmed still has its row).
  const auto forget = [](std::map<std::string, CContainerUI*>& headers, const CControlUI* header) {
    std::erase_if(headers, [header](const auto& entry) { return entry.second == header; });
  };
  const auto isClassHeader = [this](const CControlUI* row) {
    return std::any_of(m_classHeaderIndex.begin(), m_classHeaderIndex.end(),
                       [row](const auto& entry) { return entry.second == row; });
  };
  CControlUI* above = list.GetItemAt(index - 1);
  if (above == nullptr || !HasRowBox(above, "checkchapter") || IsLessonRow(list.GetItemAt(index))) return;
  // If the header stayed in the index, the next lesson of this chapter would be placed under a row
  // that is gone.
  forget(m_chapterHeaderIndex, above);
  list.RemoveAt(--index);
  above = list.GetItemAt(index - 1);
  // The class stays when another of its chapters lies above the gap or follows it.
  if (above == nullptr || !isClassHeader(above) || HasRowBox(list.GetItemAt(index), "checkchapter")) return;
  forget(m_classHeaderIndex, above);
  list.RemoveAt(index - 1);
}

void CDownloadPanel::Clear() {
  if (HoldWhileDeleting([this] { Clear(); })) return;
  m_taskRowIndex.clear();
  m_doneRowIndex.clear();
  m_classHeaderIndex.clear();
  m_chapterHeaderIndex.clear();
  if (CListUI* list = List()) list->RemoveAll();
}

void CDownloadPanel::RefreshCheckedCount() {
  CListUI* list = List();
  CControlUI* label = m_PaintManager.FindControl("checknum");
  if (list && label) label->SetText(CountText(CountCheckedLessons(*list)));
}

// Sets the named boxes from first up to, but not including, end. The flag silences the recount for
// each box, and one count at the end covers them all.
void CDownloadPanel::SetBoxes(CListUI& list, int first, int end, bool check, std::initializer_list<const char*> names) {
  m_settingBoxes = true;
  SetRowBoxes(list, first, end, check, names);
  m_settingBoxes = false;
  RefreshCheckedCount();
}

LRESULT CDownloadPanel::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The timer is stopped after one recount, or it would fire again every 100 ms. Clicking another
  // box before it fires restarts it, so quick clicks share one count.
  if (uMsg == WM_TIMER) {
    RefreshCheckedCount();
    ::KillTimer(GetHWND(), kCountTimer);
    return 0;
  }
  return ChildPanel::HandleMessage(uMsg, wParam, lParam);
}

void CDownloadPanel::Notify(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    if (!m_settingBoxes) RefreshCheckedCount();
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  CListUI* list = List();
  if (list == nullptr) return;
  // While a download request is under way, tabs, boxes and playing a lesson still work; starting,
  // pausing and deleting do not.
  const bool busy = AppSession::Instance().downloadRequestBusy;
  if (name == kTabs[0].name || name == kTabs[1].name) {
    if (msg.pSender != m_currentTab) ShowDownloadList(name == kTabs[1].name ? 1 : 0);
  } else if (name == "startbtn" || name == "stopbtn" || name == "delbtn" || name == "gobtn" ||
             name == "redownloadbtn") {
    if (busy && name != "gobtn") return;
    OnRowButton(name, msg.pSender);
  } else if (name == "check0") {
    ::SetTimer(GetHWND(), kCountTimer, kCountTimerMs);
  } else if (name == "checkchapter") {
    // The click comes before the box toggles: its lessons take the state it
    // is about to take.
    const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
    const int chapter = list->GetItemIndex(msg.pSender->GetParent());
    if (box && chapter >= 0)
      SetBoxes(*list, chapter + 1, ChapterLessonsEnd(*list, chapter), !box->GetCheck(), {"check0"});
  } else if (name == "quanxuan") {
    if (const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender)) {
      SetBoxes(*list, 0, list->GetCount(), !box->GetCheck(), {"check0", "checkchapter"});
    }
  } else if (busy) {
    return;
  } else if (name == "kaishi") {
    StartCheckedRequest(CollectCheckedLessons(*list), GetHWND());
  } else if (name == "zanting") {
    PauseCheckedTasks(*list);
  } else if (name == "shanchu") {
    DeleteAfterConfirmation([this](CListUI& shown) {
      // The checked lessons are gathered after the confirmation and before the first row goes, so
      // the removals do not disturb the loop.
      for (const Json::Value& record : CollectCheckedLessons(shown)) {
        m_engine.PauseTask(record);
        DeleteLesson(shown, record, nullptr);
      }
    });
  }
}

void CDownloadPanel::OnRowButton(const std::string& name, CControlUI* sender) {
  CControlUI* row = sender->GetParent();
  CListUI* list = List();
  // The button's parent must be a row of the list; anything else carries no lesson to act on.
  if (list == nullptr || row == nullptr || list->GetItemIndex(row) < 0) return;
  const std::optional<Json::Value> record = RecordOfRow(row);
  if (!record) return;
  if (name == "gobtn") {
    SendTyped<WM_PLAY_LESSON>(::GetParent(GetHWND()), *record);
  } else if (name == "startbtn" || name == "redownloadbtn") {
    RequestSingleDownload(*record, GetHWND(), ::GetParent(GetHWND()));
  } else if (name == "stopbtn") {
    m_engine.PauseTask(*record);
    // The paused lesson is in neither task list by now, so the freed slot goes to another waiting
    // one.
    m_engine.BalanceTasks();
    RefreshTaskRow(ReadText(*record, "courseid"), ReadText(*record, "chapterid"), ReadText(*record, "classid"));
  } else if (name == "delbtn") {
    DeleteAfterConfirmation([this, record = *record, row](CListUI& shown) {
      m_engine.PauseTask(record);
      DeleteLesson(shown, record, row);
    });
  }
}

void CDownloadPanel::PauseCheckedTasks(CListUI& list) {
  for (const Json::Value& record : CollectCheckedLessons(list)) {
    const int state = StateOf(record);
    // Pausing also forgets a lesson's note, so one that has already stopped is skipped and keeps
    // showing why.
    if (state != kTaskWaiting && state != kTaskRunning) continue;
    m_engine.PauseTask(record);
    RefreshTaskRow(ReadText(record, "courseid"), ReadText(record, "chapterid"), ReadText(record, "classid"));
  }
  // Balanced once after the loop: doing it after each pause could start a checked lesson that is
  // about to be paused itself.
  m_engine.BalanceTasks();
}

// The modal dialog keeps handling messages, so reports of transfers can arrive before it is
// answered. The flag stays set through the deletion as well, which keeps the rows in place until
// all chosen lessons are handled.
void CDownloadPanel::DeleteAfterConfirmation(const std::function<void(CListUI&)>& deletion) {
  if (m_deleting) return;  // one confirmation at a time
  m_deleting = true;
  CDelDownloadPanel confirmation;
  if (confirmation.ShowModalOver(GetHWND()) == 1) {
    if (CListUI* list = List()) {
      deletion(*list);
      m_engine.BalanceTasks();
      if (list->GetCount() == 0) list->Add(MakeEmptyRow());
    }
  }
  // Cleared before the replay, or the held changes would only be queued again.
  m_deleting = false;
  std::vector<std::function<void()>> held;
  // Swapped into a local, so the loop runs over a vector that no change can add to.
  held.swap(m_heldChanges);
  for (const std::function<void()>& change : held) change();
}

void CDownloadPanel::DeleteLesson(CListUI& list, const Json::Value& record, CControlUI* clickedRow) {
  // Both questions are asked before either removal, since removing the lesson changes the answers.
  const bool unfinished = Downloads().IsUnfinished(record);
  const bool finished = Downloads().IsFinished(record);
  // A lesson that is in neither set of documents is left alone, its files included.
  if (!unfinished && !finished) return;
  const std::string courseid = ReadText(record, "courseid");
  if (unfinished) m_engine.RemoveDownloading(record);
  if (finished) Downloads().RemoveDownloaded(record);
  CControlUI* row = clickedRow;
  // Without a clicked row, or with one no longer in the list, the row is found through the task
  // index; finished lessons are not in it, so the list is searched by course.
  if (row == nullptr || list.GetItemIndex(row) < 0) {
    const auto task = m_taskRowIndex.find(courseid);
    row = task != m_taskRowIndex.end() ? task->second.row : list.GetItemAt(FindRowByCourse(list, courseid));
  }
  RemoveLessonRow(list, row);
  // Comes after RemoveDownloading, which stops the transfer: the engine does a lesson's work in
  // order, so the files go only once nothing writes to them.
  m_engine.DeleteLessonFiles(courseid);
}
