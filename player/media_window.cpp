#include "player/media_window.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include "player/vlc_handles.h"
#include "store/app_session.h"
#include "store/download_tasks.h"
#include "store/history.h"
#include "store/json_read.h"
#include "store/lesson_choice.h"
#include "store/settings_keys.h"
#include "ui/skin/controls.h"
#include "window/messages.h"

namespace {

// The logo's size in the video skin.
constexpr int kLogoWidth = 290;
constexpr int kLogoHeight = 130;

// The library is given this long to settle before its player is stopped.
constexpr std::chrono::milliseconds kStopSettle{1000};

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
  m_engine.SetFrameSink([this](std::shared_ptr<const VideoFrame> frame) {
    if (m_video == nullptr) return;
    ShowPicture(true);
    m_video->ShowFrame(std::move(frame));
  });
}

LRESULT CMediaDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_KEYDOWN) return 0;
  return ChildPanel::HandleMessage(uMsg, wParam, lParam);
}

void CMediaDlg::ShowPicture(bool show) {
  if (m_video) {
    if (!show) m_video->ClearFrame();
    m_video->SetVisible(show);
  }
  if (m_logo) m_logo->SetVisible(!show);
}

void CMediaDlg::PlayRequest(const Json::Value* record, const std::string& clarity, const Json::Value* playlist) {
  if (record) m_currentLesson = *record;
  m_clarity = clarity;
  if (playlist) m_playlist = *playlist;
  const std::string classid = ReadText(m_currentLesson, "classid");
  const std::string chapterid = ReadText(m_currentLesson, "chapterid");
  const std::string courseid = ReadText(m_currentLesson, "courseid");

  AppSession& session = AppSession::Instance();
  const std::optional<std::string> downloaded = DownloadedFile(session, courseid, chapterid, classid);
  m_playsFile = downloaded.has_value();
  StopPlayback();
  if (downloaded) {
    m_engine.PlayFile(*downloaded);
  } else {
    const std::string key = ClarityUrlKey(m_clarity, SessionSettingText(Setting::DefaultClarity));
    const std::string url = key.empty() ? std::string() : ReadString(m_currentLesson, key.c_str());
    if (!url.empty()) {
      // The service checks every stream: the purchase once, the study log as it plays.
      StartPlayVerify(*this, classid);
      if (m_engine.PlayUrl(url)) m_studyLog.EnsureRunning(*this);  // http and https only
    }
  }
  const std::string title = ReadText(m_currentLesson, "coursename");
  ::SendMessage(::GetParent(GetHWND()), WM_PLAYING_TITLE, reinterpret_cast<WPARAM>(title.c_str()));
  AddHistoryEntry(session, MakeHistoryEntry(m_currentLesson, LocalTimeNow()));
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

bool CMediaDlg::PlayNeighbour(int step) {
  const std::optional<Json::Value> lesson = NeighbourLesson(m_playlist, ReadText(m_currentLesson, "courseid"), step);
  if (!lesson) return false;
  PlayRequest(&*lesson, "-1", nullptr);
  return true;
}

void CMediaDlg::StopPlayback() {
  if (m_engine.HasPlayer()) {
    std::this_thread::sleep_for(kStopSettle);
    m_engine.Stop();
  }
  ShowPicture(false);
  ::SendMessage(::GetParent(GetHWND()), WM_PLAYING_TITLE, reinterpret_cast<WPARAM>(""));
}
