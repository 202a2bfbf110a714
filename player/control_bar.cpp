#include "player/control_bar.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "player/choice_popups.h"
#include "player/media_window.h"
#include "player/play_time.h"
#include "store/settings_keys.h"
#include "ui/skin/controls.h"
#include "window/messages.h"

namespace {

constexpr UINT_PTR kBarTimer = 1;
constexpr UINT kBarTimerMs = 200;
constexpr const char* kNormalRate = "1.0   ";
// Past this many thousandths a playing lesson counts as ended.
constexpr int kEndPosition = 998;

// "zidongbofang": "1" plays the next lesson when one ends.
bool AutoPlayOn() { return SessionSettingText(Setting::AutoPlay) == "1"; }

void Show(CControlUI* control, bool show) {
  if (control) control->SetVisible(show);
}

void Enable(CControlUI* control, bool enable) {
  if (control) control->SetEnabled(enable);
}

}  // namespace

void CPlayerBar::InitWindow() {
  m_prev = m_PaintManager.FindControl("prebtn");
  m_play = m_PaintManager.FindControl("playbtn");
  m_pause = m_PaintManager.FindControl("stopbtn");
  m_next = m_PaintManager.FindControl("nextbtn");
  m_position = dynamic_cast<CSliderUI*>(m_PaintManager.FindControl("bofangtiaoslider"));
  m_rate = m_PaintManager.FindControl("ratebtn");
  m_time = m_PaintManager.FindControl("timelabel");
  m_totalTime = m_PaintManager.FindControl("totaltimelabel");
  if (m_position) m_position->SetValue(0);
  // Runs for the life of the bar, also while it is hidden: it costs a check.
  ::SetTimer(GetHWND(), kBarTimer, kBarTimerMs);
}

LRESULT CPlayerBar::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER) {
    OnBarTimer();
    return 0;
  }
  if (uMsg == WM_MEDIA_LENGTH && wParam) m_mediaLength = *reinterpret_cast<const std::int64_t*>(wParam);
  if (uMsg == WM_PLAYER_RATE && wParam) {
    // The rate popup's choice: shown here, applied by the main window.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f   ", static_cast<double>(*reinterpret_cast<const float*>(wParam)));
    if (m_rate) m_rate->SetText(text);
    SendToMain(WM_PLAYER_RATE, wParam);
    return 0;
  }
  if (uMsg == WM_PLAYER_CLARITY && wParam) {
    // The clarity popup's choice: the lesson plays again in it.
    m_mediaLength = 0;
    SendToMain(WM_PLAYER_CLARITY, wParam);
  }
  return ChildPanel::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CPlayerBar::SendToMain(UINT uMsg, WPARAM wParam) { return ::SendMessage(::GetParent(GetHWND()), uMsg, wParam); }

void CPlayerBar::ResetBar(bool online) {
  if (m_rate) m_rate->SetText(kNormalRate);
  m_mediaLength = 0;
  m_playPosition = 0;
  if (m_position) m_position->SetValue(0);
  ShowPlaying(false);
  Show(m_prev, online);
  Show(m_next, online);
}

void CPlayerBar::ShowPlaying(bool playing) {
  Show(m_play, !playing);
  Show(m_pause, playing);
}

void CPlayerBar::EnablePlayButtons(bool enable) {
  Enable(m_play, enable);
  Enable(m_pause, enable);
}

void CPlayerBar::EnableLessonButtons(bool enable) {
  Enable(m_prev, enable);
  Enable(m_next, enable);
}

void CPlayerBar::DisablePlayButtons() { EnablePlayButtons(false); }

void CPlayerBar::SetPlayPosition(int thousandths) {
  m_playPosition = thousandths;
  EnablePlayButtons(true);
  ShowPlaying(true);
}

void CPlayerBar::OnEndReached() {
  ShowPlaying(false);
  // The last position a player reports may stay below the end: with
  // auto-play on, the end event alone moves on. Otherwise the lesson stays at
  // its end, and "playbtn" starts it over.
  m_playPosition = 0;
  if (AutoPlayOn()) ChangeLesson(+1);
}

void CPlayerBar::OnBarTimer() {
  if (m_video == nullptr || !m_video->HasPlayer() || !m_video->Engine().IsPlaying()) {
    EnableLessonButtons(false);
    return;
  }
  if (m_playPosition > 1) EnableLessonButtons(true);
  if (m_mediaLength == 0) {
    SendToMain(WM_QUERY_LENGTH);  // answered with WM_MEDIA_LENGTH during the call
    return;
  }
  if (m_totalTime) m_totalTime->SetText(FormatPlayTime(m_mediaLength));
  if (m_time) m_time->SetText(FormatPlayTime(PlayedMs(m_playPosition, m_mediaLength)));
  if (m_playPosition > kEndPosition) HandleLessonEnd();
  if (m_position) m_position->SetValue(m_playPosition);
}

void CPlayerBar::HandleLessonEnd() {
  m_playPosition = 0;
  if (AutoPlayOn()) {
    ChangeLesson(+1);
    return;
  }
  int start = 0;
  SendToMain(WM_PLAYER_SEEK, reinterpret_cast<WPARAM>(&start));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  SendToMain(WM_PLAYER_PAUSE);
  ShowPlaying(false);
}

void CPlayerBar::ChangeLesson(int step) {
  CControlUI* button = step < 0 ? m_prev : m_next;
  Enable(button, false);
  if (m_rate) m_rate->SetText(kNormalRate);
  m_playPosition = 0;
  m_mediaLength = 0;
  if (m_video) m_video->StopPlayback();
  SendToMain(step < 0 ? WM_LESSON_PREV : WM_LESSON_NEXT);
  if (m_position) m_position->SetValue(0);
}

void CPlayerBar::OpenPopup(PopupMenu* popup, const CControlUI& button, int rise) {
  // The popup deletes itself when it closes.
  const POINT at{button.GetX(), button.GetY() - rise};
  if (popup->Popup(GetHWND(), "MenuWnd", at) != nullptr) popup->ShowWindow(true, true);
}

void CPlayerBar::ShowStreamButtons(bool show) {
  for (const char* name : {"downloadbtn", "claritybtn"}) Show(m_PaintManager.FindControl(name), show);
}

void CPlayerBar::ShowFullScreenButtons(bool fullScreen) {
  Show(m_PaintManager.FindControl("fullscreenbtn"), !fullScreen);
  Show(m_PaintManager.FindControl("exitfullscreenbtn"), fullScreen);
}

void CPlayerBar::Notify(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (msg.sType == DUI_MSGTYPE_VALUECHANGED) {
    if (msg.pSender == m_position) {
      int value = m_position->GetValue();
      if (value >= 999) {
        m_playPosition = 999;  // no seek: the next tick treats the lesson as ended
      } else {
        SendToMain(WM_PLAYER_SEEK, reinterpret_cast<WPARAM>(&value));
      }
    } else if (auto* volume = dynamic_cast<CSliderUI*>(msg.pSender); volume && volume->GetName() == "volumeslider") {
      int value = volume->GetValue();
      SendToMain(WM_PLAYER_VOLUME, reinterpret_cast<WPARAM>(&value));
    }
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.pSender == m_play) {
    SendToMain(WM_PLAYER_PLAY);
    ShowPlaying(true);
  } else if (msg.pSender == m_pause) {
    SendToMain(WM_PLAYER_PAUSE);
    ShowPlaying(false);
  } else if (msg.pSender == m_prev) {
    ChangeLesson(-1);
  } else if (msg.pSender == m_next) {
    ChangeLesson(+1);
  } else if (name == "ratebtn") {
    OpenPopup(new CPlayRateWnd(GetHWND()), *msg.pSender, 262);
  } else if (name == "claritybtn") {
    OpenPopup(new CPlayVersionWnd(GetHWND()), *msg.pSender, 156);
  } else if (name == "catalogbtn") {
    SendToMain(WM_FULLSCREEN_EXIT);
    SendToMain(WM_STOP_PLAYBACK);
  } else if (name == "fullscreenbtn") {
    SendToMain(WM_FULLSCREEN_ENTER);
  } else if (name == "exitfullscreenbtn") {
    SendToMain(WM_FULLSCREEN_EXIT);
  } else if (name == "downloadbtn") {
    // The lesson playing; its notices open over this bar.
    ::SendMessage(::GetParent(GetHWND()), WM_DOWNLOAD_LESSON, 0, reinterpret_cast<LPARAM>(GetHWND()));
  }
}
