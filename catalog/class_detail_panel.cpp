#include "catalog/class_detail_panel.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "catalog/class_rows.h"
#include "core/log.h"
#include "flow/login_session.h"
#include "net/browser.h"
#include "net/http_client.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/json_read.h"
#include "store/shown_text.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/controls.h"
#include "ui/skin/picture.h"
#include "window/busy_mark.h"
#include "window/messages.h"
#include "window/typed_message.h"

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

}  // namespace

void ClassPanel1::InitWindow() {
  for (int i = 0; i < 3; ++i) {
    m_tabs[i] = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("list" + std::to_string(i)));
  }
  m_currentTab = nullptr;
  if (CListUI* list = List()) {
    list->SetChildPadding(3);
    list->SetRowSource(&m_tree, kTreeRowHeight);
  }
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
    if (i < editions.size()) m_tabs[i]->SetText(ShownText(ReadText(editions[i], "yearTh")) + "版");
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
  if (CControlUI* title = m_PaintManager.FindControl("title"))
    title->SetText(ShownText(ReadString(edition, "myClassName")));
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
    if (!shown) {
      if (name) name->SetVisible(false);
      continue;
    }
    const std::string teacher = ReadString(teachers[i], "teacherName");
    // The name lies over the option: a screen reader reads it as the option's.
    if (option) option->SetAccessibleName(teacher);
    if (name) {
      name->SetVisible(true);
      name->SetText(ShownText(teacher));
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
  m_tree.Fill(m_editionIndex, teacherName);
  if (CListUI* list = List()) list->ResetRows();
  UpdateCheckedCount();
}

int ClassPanel1::RowOf(const CControlUI* control) {
  CListUI* list = List();
  return list && control ? list->RowIndexOf(control->GetParent()) : -1;
}

void ClassPanel1::RefreshLessonRow(const std::string& courseid, const std::string& chapterid,
                                   const std::string& classid) {
  const int index = m_tree.LessonIndex(courseid);
  if (index < 0 || !m_tree.IsLessonOf(index, chapterid, classid)) return;
  const bool checked = m_tree.FollowDownloadState(index);
  m_settingBoxes = true;
  if (CListUI* list = List()) list->RefreshRow(index);
  m_settingBoxes = false;
  if (checked) UpdateCheckedCount();
}

void ClassPanel1::ShowLessonProgress(const std::string& courseid, int percent) {
  CListUI* list = List();
  auto* row = list ? dynamic_cast<CContainerUI*>(list->MadeRow(m_tree.LessonIndex(courseid))) : nullptr;
  auto* progress = row ? dynamic_cast<CProgressUI*>(row->FindSubControl("progress0")) : nullptr;
  if (progress && progress->IsVisible()) progress->SetValue(percent);
}

void ClassPanel1::UpdateCheckedCount() {
  if (CControlUI* label = m_PaintManager.FindControl("checknum")) label->SetText(CountText(m_tree.CheckedLessons()));
}

void ClassPanel1::SetChecks(int first, int end, bool check, bool chapters) {
  m_tree.SetChecks(first, end, check, chapters);
  m_settingBoxes = true;
  if (CListUI* list = List()) {
    for (int i = first; i < end; ++i) list->RefreshRow(i);
  }
  m_settingBoxes = false;
  UpdateCheckedCount();
}

void ClassPanel1::Clear() {
  EndBusyMark(m_busyMark);
  m_tree.Clear();
  if (CListUI* list = List()) list->ResetRows();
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
    if (name == "check0" || name == "checkchapter") {
      const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
      if (box) m_tree.SetChecked(RowOf(box), box->GetCheck());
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
    if (const std::optional<Json::Value> record = m_tree.RecordOf(RowOf(msg.pSender))) {
      SendTyped<WM_PLAY_LESSON>(MainWindow(), *record);
    }
  } else if (name == "checkchapter") {
    // The click comes before the box toggles: its lessons take the state it
    // is about to take. They are the lesson rows up to the next chapter.
    const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
    const int chapter = RowOf(msg.pSender);
    if (box == nullptr || chapter < 0) return;
    SetChecks(chapter + 1, m_tree.ChapterEnd(chapter), !box->GetCheck(), false);
  } else if (name == "quanxuan") {
    const auto* box = dynamic_cast<const CCheckBoxUI*>(msg.pSender);
    if (box) SetChecks(0, m_tree.RowCount(), !box->GetCheck(), true);
  } else if (name == "downloadBtn" || name == "quedingxiazai" || name == "quxiaoxiazai") {
    RequestDownloads(msg);
  }
}

void ClassPanel1::RequestDownloads(const TNotifyUI& msg) {
  // A download request running now owns the download lists.
  if (AppSession::Instance().downloadRequestBusy) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "downloadBtn") {
    if (const std::optional<Json::Value> record = m_tree.RecordOf(RowOf(msg.pSender))) {
      SendTyped<WM_DOWNLOAD_LESSON>(MainWindow(), *record, GetHWND());
    }
    return;
  }
  const Json::Value records = m_tree.CheckedRecords();
  if (name == "quedingxiazai") {
    SendTyped<WM_DOWNLOAD_CHECKED>(MainWindow(), records, GetHWND());
  } else {
    SendTyped<WM_PAUSE_DOWNLOADS>(MainWindow(), records, GetHWND());
  }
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
