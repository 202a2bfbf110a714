#include "catalog/class_detail_panel.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "catalog/class_rows.h"
#include "core/log.h"
#include "flow/login_session.h"
#include "net/browser.h"
#include "net/http_client.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "store/json_read.h"
#include "store/lesson_record.h"
#include "store/settings_keys.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/controls.h"
#include "ui/skin/picture.h"
#include "window/busy_mark.h"
#include "window/lesson_rows.h"
#include "window/messages.h"

namespace {

constexpr DWORD kTabText = 0xFFDDDDDD;
constexpr DWORD kCurrentTabText = 0xFFFF6200;
constexpr const char* kTabImage = "img/buttons/btn-old-01.png";
constexpr const char* kCurrentTabImage = "img/buttons/btn-old-03.png";
constexpr const char* kTeacherOptions[] = {"laoshioption0", "laoshioption1", "laoshioption2"};
constexpr const char* kTeacherNames[] = {"laoshi0", "laoshi1", "laoshi2"};

const Json::Value kNoEdition;

// Over the page when a class does not open: no answer that reads, or the
// school's refusal.
constexpr const char* kClassFailedText = "课程加载失败，请检查网络后重试";
constexpr const char* kClassRefusedText = "课程暂时无法打开，请稍后重试";

std::string CountText(int count) { return "已选择" + std::to_string(count) + "个课程"; }

// A file beside `path` that no other download uses; empty when none can be made.
std::string FreshFileBeside(const std::string& path) {
  std::string name = path + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

// Entry `index` of the array `key` of `owner`, or null.
const Json::Value* EntryOf(const Json::Value* owner, const char* key, Json::ArrayIndex index) {
  if (owner == nullptr) return nullptr;
  const Json::Value& entries = ReadArray(*owner, key);
  return index < entries.size() ? &entries[index] : nullptr;
}

}  // namespace

void ClassPanel1::InitWindow() {
  for (int i = 0; i < 3; ++i) {
    m_tabs[i] = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("list" + std::to_string(i)));
  }
  m_currentTab = nullptr;
}

CListUI* ClassPanel1::List() { return dynamic_cast<CListUI*>(m_PaintManager.FindControl("wholelist")); }

HWND ClassPanel1::MainWindow() const { return ::GetParent(GetHWND()); }

void ClassPanel1::OpenClass(const std::string& classId) {
  const std::uint64_t opening = ++m_opening;
  // The page shows only once it has something to show: the busy mark, the
  // class or the failure. What it holds until then is the class opened
  // before, which the mark covers.
  EndBusyMark(m_busyMark);
  m_busyMark =
      BeginBusyMark(GetHWND(), BusyCover::kPage, [this] { ::SendMessage(MainWindow(), WM_SHOW_CLASS_DETAIL); });
  // The window and this opening must still be current when the answer
  // comes: a later opening drops it. The answer of an ended login session
  // only ends the mark.
  const UiGuard window = UiGuard::ForWindow(GetHWND()).And(UiGuard([this, opening] { return opening == m_opening; }));
  const UiGuard session = SessionGuard(CurrentSessionTicket());
  const bool started = StartWorkerThread([this, window, session, classId] {
    Json::Value answer;  // fresh: an earlier class never stands in for this one
    SendServiceRequest(CourseDetailRequest(classId), answer);
    if (!IsServiceSuccess(answer)) {
      Log(LogLevel::kWarning, "catalog",
          "course detail of class " + classId + ": " +
              (IsServiceAnswer(answer) ? "refused, s=" + ReadText(answer, "s") : "no answer that reads"));
    }
    PostToUi(window, [this, session, classId, answer = std::move(answer)] {
      if (!session.Holds()) {
        EndBusyMark(m_busyMark);
        return;
      }
      if (!IsServiceSuccess(answer)) {
        ShowOpeningFailure(classId, IsServiceAnswer(answer));
        return;
      }
      EndBusyMark(m_busyMark);
      AppSession::Instance().currentClassDoc = answer;
      ShowEdition(0);
      ::SendMessage(MainWindow(), WM_SHOW_CLASS_DETAIL);
    });
  });
  if (!started) ShowOpeningFailure(classId, false);
}

void ClassPanel1::ShowOpeningFailure(const std::string& classId, bool refused) {
  ShowBusyFailure(m_busyMark, refused ? kClassRefusedText : kClassFailedText, [this, classId] { OpenClass(classId); });
  ::SendMessage(MainWindow(), WM_SHOW_CLASS_DETAIL);
}

void ClassPanel1::HighlightTab(CButtonUI* tab) {
  if (m_currentTab) {
    m_currentTab->SetNormalImage(kTabImage);
    m_currentTab->SetTextColor(kTabText);
  }
  m_currentTab = tab;
  if (tab) {
    tab->SetNormalImage(kCurrentTabImage);
    tab->SetTextColor(kCurrentTabText);
  }
}

void ClassPanel1::ShowEdition(int index) {
  if (auto* all = dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl("quanxuan"))) {
    m_settingBoxes = true;
    all->SetCheck(false);
    m_settingBoxes = false;
  }
  if (CControlUI* count = m_PaintManager.FindControl("checknum")) count->SetText(CountText(0));
  m_editionIndex = index;
  HighlightTab(m_tabs[index == 1 || index == 2 ? index : 0]);

  // currentClassDoc changes on this thread only, so it is read in place.
  const Json::Value& editions = ReadArray(AppSession::Instance().currentClassDoc, "list");
  for (Json::ArrayIndex i = 0; i < 3; ++i) {
    if (m_tabs[i] == nullptr) continue;
    m_tabs[i]->SetVisible(i < editions.size());
    if (i < editions.size()) m_tabs[i]->SetText(ReadText(editions[i], "yearTh") + "版");
  }
  const Json::Value& edition =
      index >= 0 && static_cast<Json::ArrayIndex>(index) < editions.size() ? editions[index] : kNoEdition;
  ShowEditionHeader(edition);
  ShowTeachers(edition);
  UpdateCheckedCount();
}

void ClassPanel1::ShowEditionHeader(const Json::Value& edition) {
  m_coverUrl = ReadString(edition, "coverPic");
  m_coverPath = AppSession::Instance().userFolder + "teacherphoto";
  LoadCover(m_coverUrl);
  if (CControlUI* title = m_PaintManager.FindControl("title")) title->SetText(ReadString(edition, "myClassName"));
  if (CControlUI* lessons = m_PaintManager.FindControl("keshi")) {
    lessons->SetText(std::to_string(ReadNumber(edition, "courseNum")));
  }
  if (CControlUI* exercise = m_PaintManager.FindControl("kehoulianxi")) {
    const std::string url = ReadString(edition, "courseExercise");
    exercise->SetUserData(url);
    exercise->SetEnabled(!url.empty());
  }
  if (CControlUI* exam = m_PaintManager.FindControl("yatimokao")) exam->SetVisible(false);
}

void ClassPanel1::ShowTeachers(const Json::Value& edition) {
  const Json::Value& teachers = ReadArray(edition, "teacherDetail");
  for (Json::ArrayIndex i = 0; i < 3; ++i) {
    CControlUI* option = m_PaintManager.FindControl(kTeacherOptions[i]);
    CControlUI* name = m_PaintManager.FindControl(kTeacherNames[i]);
    const bool shown = i < teachers.size();
    if (option) option->SetVisible(shown);
    if (name) {
      name->SetVisible(shown);
      if (shown) name->SetText(ReadString(teachers[i], "teacherName"));
    }
  }
  if (teachers.empty()) {
    // Nothing of the previous edition may stay on screen.
    BuildLessonTree("");
    return;
  }
  // Selecting the first teacher is this page's own doing: the tree is built
  // once, below, not again from the selection's notification.
  m_showingEdition = true;
  if (auto* first = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(kTeacherOptions[0]))) first->Selected(true);
  m_showingEdition = false;
  BuildLessonTree(ReadString(teachers[0], "teacherName"));
}

void ClassPanel1::BuildLessonTree(const std::string& teacherName) {
  // The boxes of queued lessons are checked as their rows come: counted once, at the end.
  const bool settingBoxes = std::exchange(m_settingBoxes, true);
  FillLessonTree(teacherName);
  m_settingBoxes = settingBoxes;
  UpdateCheckedCount();
}

void ClassPanel1::FillLessonTree(const std::string& teacherName) {
  m_lessonRows.clear();
  m_rowsById.clear();
  CListUI* list = List();
  if (list == nullptr) return;
  list->RemoveAll();
  list->SetChildPadding(3);

  const Json::Value& editions = ReadArray(AppSession::Instance().currentClassDoc, "list");
  if (m_editionIndex < 0 || static_cast<Json::ArrayIndex>(m_editionIndex) >= editions.size()) return;
  m_treeEdition = m_editionIndex;
  const Json::Value& edition = editions[m_editionIndex];
  // Entries without a readable id are left out, as in the class's playlist.
  const std::optional<int> classId = ReadId(edition, "myClassId");
  if (!classId) return;
  const std::string classid = std::to_string(*classId);
  const std::string name = teacherName.empty() ? ReadString(edition, "teacher") : teacherName;
  const Json::Value& teachers = ReadArray(edition, "teacherDetail");
  for (Json::ArrayIndex t = 0; t < teachers.size(); ++t) {
    if (ReadString(teachers[t], "teacherName") != name || !ReadId(teachers[t], "teacherId")) continue;
    const Json::Value& chapters = ReadArray(teachers[t], "chapterList");
    for (Json::ArrayIndex c = 0; c < chapters.size(); ++c) {
      const std::optional<int> chapterId = ReadId(chapters[c], "id");
      if (!chapterId) continue;
      const std::string chapterid = std::to_string(*chapterId);
      CContainerUI* chapterRow = MakeChapterRow();
      list->Add(chapterRow);
      if (CControlUI* label = chapterRow->FindSubControl("label0")) {
        label->SetText(ReadString(chapters[c], "chapterName"));
      }
      const Json::Value& lessons = ReadArray(chapters[c], "detailList");
      for (Json::ArrayIndex l = 0; l < lessons.size(); ++l) {
        const std::optional<int> courseId = ReadId(lessons[l], "dCourseId");
        if (!courseId) continue;
        CContainerUI* row = MakeLessonRow();
        row->SetTag(m_lessonRows.size());
        m_rowsById.emplace_back(*courseId, m_lessonRows.size());
        m_lessonRows.push_back({row, t, c, l});
        list->Add(row);
        if (CControlUI* label = row->FindSubControl("label0")) label->SetText(ReadString(lessons[l], "subject"));
        ShowLessonState(row, std::to_string(*courseId), chapterid, classid);
      }
    }
  }
  std::stable_sort(m_rowsById.begin(), m_rowsById.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

CContainerUI* ClassPanel1::LessonRow(const std::string& courseid) const {
  int id = 0;
  const auto [end, failed] = std::from_chars(courseid.data(), courseid.data() + courseid.size(), id);
  // Only the text the tree's ids are written as names a row ("07" does not).
  if (failed != std::errc() || end != courseid.data() + courseid.size() || std::to_string(id) != courseid) {
    return nullptr;
  }
  const auto after = std::upper_bound(m_rowsById.begin(), m_rowsById.end(), id,
                                      [](int wanted, const auto& entry) { return wanted < entry.first; });
  if (after == m_rowsById.begin() || std::prev(after)->first != id) return nullptr;
  return m_lessonRows[std::prev(after)->second].row;
}

std::optional<Json::Value> ClassPanel1::LessonRecordOf(const CControlUI* row) const {
  if (row == nullptr || row->GetTag() >= m_lessonRows.size()) return std::nullopt;
  const LessonRowPlace& place = m_lessonRows[row->GetTag()];
  if (place.row != row) return std::nullopt;  // a row of no lesson, whose tag is 0
  const AppSession& session = AppSession::Instance();
  const Json::Value* edition = EntryOf(&session.currentClassDoc, "list", static_cast<Json::ArrayIndex>(m_treeEdition));
  const Json::Value* teacher = EntryOf(edition, "teacherDetail", place.teacher);
  const Json::Value* chapter = EntryOf(teacher, "chapterList", place.chapter);
  const Json::Value* lesson = EntryOf(chapter, "detailList", place.lesson);
  if (lesson == nullptr) return std::nullopt;
  return MakeLessonRecord({*edition, *teacher, *chapter, *lesson}, session.userFolder,
                          SessionSettingText(Setting::DefaultClarity), true);
}

void ClassPanel1::RefreshLessonRow(const std::string& courseid, const std::string& chapterid,
                                   const std::string& classid) {
  if (CContainerUI* row = LessonRow(courseid)) ShowLessonState(row, courseid, chapterid, classid);
}

void ClassPanel1::ShowLessonState(CContainerUI* row, const std::string& courseid, const std::string& chapterid,
                                  const std::string& classid) {
  const DownloadStore& downloads = AppSession::Instance().downloads;
  const int state = downloads.LessonDownloadState(courseid, chapterid, classid);
  const bool unfinished = state >= kTaskPaused && state <= kTaskRunning;
  // A lesson whose file is gone says so and offers its download again.
  const auto shows = [state, unfinished](std::string_view part) {
    if (part == "downloadBtn") return state == kTaskNone || state == kTaskLost;
    if (part == "lostnote") return state == kTaskLost;
    if (part == "downloadedBtn") return state == kTaskDownloaded;
    return unfinished;  // "progress0"
  };
  // Only the parts the state shows are made; parts made for an earlier state are hidden.
  for (const char* name : {"downloadBtn", "downloadedBtn", "progress0", "lostnote"}) {
    const bool show = shows(name);
    CControlUI* part = show ? LessonStatePart(row, name) : row->FindSubControl(name);
    if (part) part->SetVisible(show);
  }
  if (!unfinished) return;
  if (const std::optional<int> percent = downloads.DownloadPercent(courseid, chapterid, classid)) {
    if (auto* progress = dynamic_cast<CProgressUI*>(LessonStatePart(row, "progress0"))) progress->SetValue(*percent);
  }
  if (auto* check = dynamic_cast<CCheckBoxUI*>(row->FindSubControl("check0"))) check->SetCheck(true);
}

void ClassPanel1::ShowLessonProgress(const std::string& courseid, int percent) {
  CContainerUI* row = LessonRow(courseid);
  auto* progress = row ? dynamic_cast<CProgressUI*>(row->FindSubControl("progress0")) : nullptr;
  if (progress && progress->IsVisible()) progress->SetValue(percent);
}

void ClassPanel1::UpdateCheckedCount() {
  const int count = List() ? CountCheckedLessons(*List()) : 0;
  if (CControlUI* label = m_PaintManager.FindControl("checknum")) label->SetText(CountText(count));
}

void ClassPanel1::SetBoxes(int first, int end, bool check, std::initializer_list<const char*> names) {
  CListUI* list = List();
  if (list == nullptr) return;
  m_settingBoxes = true;
  SetRowBoxes(*list, first, end, check, names);
  m_settingBoxes = false;
  UpdateCheckedCount();
}

void ClassPanel1::Clear() {
  EndBusyMark(m_busyMark);
  m_lessonRows.clear();
  m_rowsById.clear();
  if (CListUI* list = List()) list->RemoveAll();
}

void ClassPanel1::Notify(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    for (int i = 0; i < 3; ++i) {
      if (name != kTeacherOptions[i] || m_showingEdition) continue;
      // The option that lost the selection reports too; the chosen one builds.
      const auto* option = dynamic_cast<const COptionUI*>(msg.pSender);
      const CControlUI* teacher = m_PaintManager.FindControl(kTeacherNames[i]);
      if (option && option->IsSelected() && teacher) BuildLessonTree(teacher->GetText());
    }
    if (!m_settingBoxes) UpdateCheckedCount();
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  if (name == "kehoulianxi") {
    OpenInBrowser(msg.pSender->GetUserData());  // web addresses only
  } else if (name == "list0" || name == "list1" || name == "list2") {
    auto* tab = dynamic_cast<CButtonUI*>(msg.pSender);
    if (tab == m_currentTab) return;
    ShowEdition(name.back() - '0');
  } else if (name == "back2kecheng") {
    ::SendMessage(MainWindow(), WM_SHOW_CLASS_LIST);
  } else if (name == "goBtn") {
    if (const std::optional<Json::Value> record = LessonRecordOf(msg.pSender->GetParent())) {
      ::SendMessage(MainWindow(), WM_PLAY_LESSON, reinterpret_cast<WPARAM>(&*record));
    }
  } else if (name == "checkchapter") {
    // The click comes before the box toggles: its lessons take the state it
    // is about to take. They are the lesson rows up to the next chapter.
    const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
    CListUI* list = List();
    if (box == nullptr || list == nullptr) return;
    const int chapter = list->GetItemIndex(msg.pSender->GetParent());
    if (chapter < 0) return;
    SetBoxes(chapter + 1, ChapterLessonsEnd(*list, chapter), !box->GetCheck(), {"check0"});
  } else if (name == "quanxuan") {
    const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
    if (box && List()) SetBoxes(0, List()->GetCount(), !box->GetCheck(), {"check0", "checkchapter"});
  } else if (name == "downloadBtn" || name == "quedingxiazai" || name == "quxiaoxiazai") {
    RequestDownloads(msg);
  }
}

void ClassPanel1::RequestDownloads(const TNotifyUI& msg) {
  // A download request running now owns the download lists.
  if (AppSession::Instance().downloadRequestBusy) return;
  const std::string& name = msg.pSender->GetName();
  const auto owner = reinterpret_cast<LPARAM>(GetHWND());
  if (name == "downloadBtn") {
    if (const std::optional<Json::Value> record = LessonRecordOf(msg.pSender->GetParent())) {
      ::SendMessage(MainWindow(), WM_DOWNLOAD_LESSON, reinterpret_cast<WPARAM>(&*record), owner);
    }
    return;
  }
  CListUI* list = List();
  if (list == nullptr) return;
  const Json::Value records =
      CollectCheckedLessons(*list, [this](const CControlUI& row) { return LessonRecordOf(&row); });
  const UINT request = name == "quedingxiazai" ? WM_DOWNLOAD_CHECKED : WM_PAUSE_DOWNLOADS;
  ::SendMessage(MainWindow(), request, reinterpret_cast<WPARAM>(&records), owner);
}

void ClassPanel1::LoadCover(const std::string& url) {
  const std::uint64_t shown = ++m_coverGeneration;
  auto* cover = dynamic_cast<CPictureUI*>(m_PaintManager.FindControl("cover"));
  if (cover == nullptr) return;
  cover->ClearPicture();  // the skin's placeholder until this edition's picture is in
  if (url.empty()) return;
  const std::string path = m_coverPath;
  const UiGuard window = UiGuard::ForWindow(GetHWND()).And(SessionGuard(CurrentSessionTicket()));
  StartWorkerThread([this, window, url, path, shown] {
    // Each download has a file of its own, so two editions shown in quick
    // succession never write into one another's picture.
    const std::string file = FreshFileBeside(path);
    if (file.empty()) return;
    HttpDownloadToFile(url, file);
    PostToUi(
        window,
        [this, file, path, shown] {
          if (shown == m_coverGeneration) {
            auto* picture = dynamic_cast<CPictureUI*>(m_PaintManager.FindControl("cover"));
            if (picture && picture->LoadPictureFile(file)) {
              std::rename(file.c_str(), path.c_str());  // the picture of the edition shown last
              return;
            }
          }
          std::remove(file.c_str());
        },
        [file] { std::remove(file.c_str()); });  // the page or the session went
  });
}
