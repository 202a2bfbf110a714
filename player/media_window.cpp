#include "player/media_window.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <system_error>

#include "player/purchase_check.h"
#include "player/vlc_handles.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "store/history.h"
#include "store/json_read.h"
#include "store/lesson_choice.h"
#include "store/lost_downloads.h"
#include "store/play_positions.h"
#include "store/settings_keys.h"
#include "store/shown_text.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/controls.h"
#include "window/typed_message.h"

namespace {

// The logo's size in the video skin.
constexpr int kLogoWidth = 290;
constexpr int kLogoHeight = 130;

// Where the lesson playing stands is saved this often.
constexpr UINT_PTR kPositionTimer = 1;
constexpr UINT kPositionTimerMs = 10000;
// The study log's ticks (study_log.h).
constexpr UINT_PTR kStudyLogTimer = 2;

// Said over the video page when a downloaded lesson's file is gone.
constexpr const char* kFileLostText = "文件已丢失，请在“本地课程”中重新下载本节课";

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

void CMediaDlg::InitWindow() {
  // The first lesson does not wait for libVLC to start: it starts here.
  SharedVlcInstance();
  m_video = dynamic_cast<CVideoFrameUI*>(m_PaintManager.FindControl("video"));
  m_logo = m_PaintManager.FindControl("logo");
  m_notice = m_PaintManager.FindControl("notice");
  ::SetTimer(GetHWND(), kPositionTimer, kPositionTimerMs);
  m_engine.SetFrameSink([this](std::shared_ptr<const VideoFrame> frame) {
    if (m_video == nullptr) return;
    ShowPicture(true);
    m_video->ShowFrame(std::move(frame));
  });
}

LRESULT CMediaDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER && wParam == kPositionTimer) {
    if (m_engine.IsPlaying()) SavePosition();
    return 0;
  }
  if (uMsg == WM_TIMER && wParam == kStudyLogTimer) {
    std::optional<StudyLogPoint> playing;
    if (m_engine.HasPlayer()) playing = StudyLogPoint{CurrentCourseId(), m_engine.Time() / 1000};
    m_studyLog.Tick(playing);
    return 0;
  }
  // The player's keys and a double click on the picture belong to the main
  // window, which also handles them in full screen.
  if (uMsg == WM_KEYDOWN || uMsg == WM_CHAR) return ::SendMessage(::GetParent(GetHWND()), uMsg, wParam);
  if (uMsg == WM_LBUTTONDBLCLK) return ::SendMessage(::GetParent(GetHWND()), WM_FULLSCREEN_TOGGLE);
  return ChildPanel::HandleMessage(uMsg, wParam, lParam);
}

void CMediaDlg::ShowPicture(bool show) {
  if (m_video) {
    if (!show) m_video->ClearFrame();
    m_video->SetVisible(show);
  }
  if (m_logo) m_logo->SetVisible(!show);
}

void CMediaDlg::ShowNotice(const std::string& text) {
  if (m_notice == nullptr) return;
  m_notice->SetText(text);
  m_notice->SetVisible(!text.empty());
}

void CMediaDlg::PlayRequest(const Json::Value* record, const std::string& clarity) {
  // A copy first: `record` may be the lesson playing or one of the playlist.
  Json::Value lesson = record ? *record : m_currentLesson;
  StopPlayback();  // records where the lesson playing was left
  m_currentLesson = std::move(lesson);
  m_clarity = clarity;
  const std::string classid = ReadText(m_currentLesson, "classid");
  const std::string chapterid = ReadText(m_currentLesson, "chapterid");
  const std::string courseid = ReadText(m_currentLesson, "courseid");

  AppSession& session = AppSession::Instance();
  const std::optional<PlayPosition> left = session.playPositions.Find(courseid);
  const long long startMs = left && IsWorthResuming(*left) ? left->positionSeconds * 1000 : 0;
  const std::optional<std::string> downloaded = session.downloads.DownloadedFile(courseid, chapterid, classid);
  m_playsFile = downloaded.has_value();
  if (downloaded) {
    // One look at the disk: the file is the student's and may have been removed.
    if (IsDownloadedFileThere(*downloaded)) {
      m_engine.PlayFile(*downloaded, startMs);
    } else {
      ShowNotice(kFileLostText);
    }
  } else {
    const std::string key = ClarityUrlKey(m_clarity, SessionSettingText(Setting::DefaultClarity));
    const std::string url = key.empty() ? std::string() : ReadString(m_currentLesson, key.c_str());
    if (!url.empty()) {
      // The service checks every stream: the purchase once, the study log as it plays.
      StartPurchaseCheck(GetHWND(), classid, [this] { StopPlayback(); });
      if (m_engine.PlayUrl(url, startMs)) m_studyLog.EnsureRunning(GetHWND(), kStudyLogTimer);  // http and https only
    }
  }
  m_resumedFrom = startMs > 0 && m_engine.HasPlayer() ? std::optional<long long>(startMs) : std::nullopt;
  SendTyped<WM_PLAYING_TITLE>(::GetParent(GetHWND()), ShownText(ReadText(m_currentLesson, "coursename")));
  AddHistoryEntry(session, MakeHistoryEntry(m_currentLesson, LocalTimeNow()));
}

std::optional<long long> CMediaDlg::TakeResumedFrom() {
  std::optional<long long> resumed;
  resumed.swap(m_resumedFrom);
  return resumed;
}

bool CMediaDlg::RecordPosition() {
  const long long length = m_engine.Length();
  if (!m_engine.HasPlayer() || length <= 0) return false;  // not open yet: what was known stays
  AppSession::Instance().playPositions.Record(CurrentCourseId(), {m_engine.Time() / 1000, length / 1000});
  return true;
}

void CMediaDlg::SavePosition() {
  if (!RecordPosition()) return;
  StartWorkerThread([] { AppSession::Instance().playPositions.Save(); });
}

void CMediaDlg::SavePositionNow() {
  RecordPosition();
  AppSession::Instance().playPositions.Save();
}

void CMediaDlg::SetPlaylist(const Json::Value& playlist) {
  // A list that arrives late, after another class's lesson started, does not hold it.
  const std::string courseid = CurrentCourseId();
  const bool holdsLesson = std::any_of(playlist.begin(), playlist.end(), [&](const Json::Value& lesson) {
    return ReadText(lesson, "courseid") == courseid;
  });
  if (holdsLesson || playlist.empty()) m_playlist = playlist;
}

void CMediaDlg::CentreLogo(int videoWidth, int videoHeight) {
  if (m_logo == nullptr) return;
  const int left = (videoWidth - kLogoWidth) / 2;
  const int top = (videoHeight - kLogoHeight) / 2;
  m_logo->SetAttribute("pos", (std::to_string(left) + "," + std::to_string(top) + "," +
                               std::to_string(left + kLogoWidth) + "," + std::to_string(top + kLogoHeight))
                                  .c_str());
}

void CMediaDlg::ResetLogo() {
  if (m_logo) m_logo->SetAttribute("pos", "370,200,660,330");
}

std::string CMediaDlg::CurrentCourseId() const { return ReadText(m_currentLesson, "courseid"); }

bool CMediaDlg::HasNeighbour(int step) const {
  return NeighbourLesson(m_playlist, CurrentCourseId(), step).has_value();
}

bool CMediaDlg::PlayNeighbour(int step) {
  const std::optional<Json::Value> lesson = NeighbourLesson(m_playlist, CurrentCourseId(), step);
  if (!lesson) return false;
  PlayRequest(&*lesson, "-1");
  return true;
}

void CMediaDlg::StopPlayback() {
  SavePosition();
  m_engine.Stop();
  ShowPicture(false);
  ShowNotice("");
  SendTyped<WM_PLAYING_TITLE>(::GetParent(GetHWND()), std::string());
}
