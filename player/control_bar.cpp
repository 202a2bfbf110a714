/*
 * Runs the playback controls: it passes clicks, keys and popup choices to the video window's
 * engine and shows the state that results. Position reports arrive through SetPlayPosition, while
 * a 200 ms timer runs LookAtPlayer for the times, slider, buttons and the end of the lesson.
 * m_playPosition, m_mediaLength, m_ended and m_paused are the shared state; ResetBar clears them
 * before a neighbouring lesson starts. ShownState derives paused or playing from the two flags,
 * and TellStateShown calls the listener after a change and on each tick. SetVideoWindow has to
 * come before playback, as the engine is reached through it.
 */
#include "player/control_bar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include <json/value.h>

#include "player/choice_popups.h"
#include "player/media_window.h"
#include "player/play_time.h"
#include "store/app_session.h"
#include "store/lesson_record.h"
#include "store/play_positions.h"
#include "store/settings_keys.h"
#include "ui/skin/controls.h"
#include "window/typed_message.h"

namespace {

constexpr UINT_PTR kBarTimer = 1;
constexpr UINT kBarTimerMs = 200;
// How long "从 mm:ss 继续播放" stays after a lesson continued where it was left.
constexpr auto kResumeNoteShown = std::chrono::seconds(5);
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

// "1.0   ": the rate with one decimal and three blanks, as "ratebtn" shows it.
std::string RateText(float rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f   ", static_cast<double>(rate));
  return text;
}

}  // namespace

void CPlayerBar::InitWindow() {
  m_prev = m_PaintManager.FindControl("prebtn");
  m_play = m_PaintManager.FindControl("playbtn");
  m_pause = m_PaintManager.FindControl("stopbtn");
  m_next = m_PaintManager.FindControl("nextbtn");
  m_position = dynamic_cast<CSliderUI*>(m_PaintManager.FindControl("bofangtiaoslider"));
  m_volume = dynamic_cast<CSliderUI*>(m_PaintManager.FindControl("volumeslider"));
  m_rate = m_PaintManager.FindControl("ratebtn");
  m_time = m_PaintManager.FindControl("timelabel");
  m_totalTime = m_PaintManager.FindControl("totaltimelabel");
  m_resumeLabel = m_PaintManager.FindControl("resumelabel");
  m_fromBeginning = m_PaintManager.FindControl("frombeginbtn");
  if (m_position) m_position->SetValue(0);
  // Runs for the life of the bar, also while it is hidden: it costs a check.
  ::SetTimer(GetHWND(), kBarTimer, kBarTimerMs);
}

LRESULT CPlayerBar::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER) {
    OnBarTimer();
    return 0;
  }
  if (uMsg == WM_PLAYER_RATE) {
    if (const float* rate = PayloadOf<WM_PLAYER_RATE>(wParam)) ApplyRate(*rate);
    return 0;
  }
  if (uMsg == WM_PLAYER_CLARITY) {
    if (const char* clarity = PayloadOf<WM_PLAYER_CLARITY>(wParam)) PlayInClarity(clarity);
    return 0;
  }
  // Keys over the bar act as over the video.
  if (const PlayerKey key = PlayerKeyOf(uMsg, wParam); key != PlayerKey::kNone) {
    // Full screen belongs to the parent window, so the untouched message goes there;
    // HandlePlayerKey would ignore these two keys.
    if (key == PlayerKey::kToggleFullScreen || key == PlayerKey::kLeaveFullScreen) return SendToMain(uMsg, wParam);
    HandlePlayerKey(key);
    return 0;
  }
  return ChildPanel::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CPlayerBar::SendToMain(UINT uMsg, WPARAM wParam) { return ::SendMessage(::GetParent(GetHWND()), uMsg, wParam); }

void CPlayerBar::SetVideoWindow(CMediaDlg* video) {
  m_video = video;
  // The callbacks hold a bare this, so the engine must not call them once the bar is gone; video
  // must not be null.
  video->Engine().SetOnPosition([this](int thousandths) { SetPlayPosition(thousandths); });
  video->Engine().SetOnEndReached([this] { HandleLessonEnd(); });
}

// ResetBar leaves rate and volume alone, so a changed rate carries over from lesson to lesson
// until this puts it back to 1.0.
void CPlayerBar::ResetSession() {
  m_rateValue = 1.0f;
  if (m_rate) m_rate->SetText(RateText(m_rateValue));
  if (m_video) m_video->Engine().SetRate(m_rateValue);
}

void CPlayerBar::ResetBar(bool online) {
  HideResumeNote();
  // Zero means the length is not known yet and makes LookAtPlayer ask again. Clearing the position
  // matters as much: an old 999 could end the new lesson on a later tick.
  m_mediaLength = 0;
  m_playPosition = 0;
  m_ended = false;
  m_paused = false;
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

void CPlayerBar::UpdateLessonButtons(bool playing) {
  // Only while a lesson plays, once it has started, and only towards a lesson there is.
  const bool started = playing && m_playPosition > 1 && m_video != nullptr;
  Enable(m_prev, started && m_video->HasNeighbour(-1));
  Enable(m_next, started && m_video->HasNeighbour(+1));
}

void CPlayerBar::AfterPlayRequest() {
  // The buttons stay off until a position report turns them on again in SetPlayPosition, so a
  // click cannot toggle a player that has not started.
  EnablePlayButtons(false);
  if (m_video) ShowStreamButtons(!m_video->PlaysDownloadedFile());
}

void CPlayerBar::SetPlayPosition(int thousandths) {
  m_playPosition = thousandths;
  m_ended = false;
  EnablePlayButtons(true);
  ShowPlaying(true);
  // A new player starts at the volume the slider shows, once its audio output takes one.
  if (m_volume && m_video && m_video->Engine().PlayerVolume() < 0) ApplyVolume(m_volume->GetValue());
}

void CPlayerBar::OnBarTimer() {
  LookAtPlayer();
  TellStateShown();
}

void CPlayerBar::TellStateShown() {
  if (m_onStateShown) m_onStateShown();
}

CPlayerBar::State CPlayerBar::ShownState() const {
  if (m_video == nullptr || !m_video->HasPlayer() || !::IsWindowVisible(GetHWND())) return State::kStopped;
  // A lesson at its end counts as paused, which lets Play reach TogglePause and start it over.
  return m_ended || m_paused ? State::kPaused : State::kPlaying;
}

void CPlayerBar::LookAtPlayer() {
  const bool playing = m_video != nullptr && m_video->HasPlayer() && m_video->Engine().IsPlaying();
  UpdateLessonButtons(playing);
  PublishPlayerState();
  if (const std::optional<long long> from = m_video ? m_video->TakeResumedFrom() : std::nullopt) ShowResumeNote(*from);
  if (m_resumeNoteEnd && std::chrono::steady_clock::now() >= *m_resumeNoteEnd) HideResumeNote();
  // The lines above run while paused as well, so the lesson buttons stay current and the resume
  // note still goes away on time.
  if (!playing) return;
  // A length of 0 is asked for again each tick until the engine knows one; the time labels and the
  // end check wait for it.
  if (m_mediaLength == 0) m_mediaLength = m_video->Engine().Length();
  if (m_mediaLength == 0) return;
  if (m_totalTime) m_totalTime->SetText(FormatPlayTime(m_mediaLength));
  if (m_time) m_time->SetText(FormatPlayTime(PlayedMs(m_playPosition, m_mediaLength)));
  // Positions 999 and 1000 end the lesson. For 45 minutes, 2,700,000 ms, position 999 is 2,697,300
  // ms, so the end may be taken about 2.7 s early. Returning here leaves the slider where
  // HandleLessonEnd has put it.
  if (m_playPosition > kEndPosition) {
    HandleLessonEnd();
    return;
  }
  if (m_position) m_position->SetValue(m_playPosition);
}

void CPlayerBar::HandleLessonEnd() {
  if (m_ended) return;  // the end event and the timer may both see it
  if (AutoPlayOn() && m_video && m_video->HasNeighbour(+1)) {
    // ResetBar, called in there, sets the position to 0, so the next tick does not see the old end
    // and skip another lesson.
    ChangeLesson(+1);
    return;
  }
  // The lesson stays at its end, paused; play starts it over, "目录" goes back.
  m_ended = true;
  m_playPosition = 1000;
  if (m_position) m_position->SetValue(1000);
  if (m_time && m_mediaLength > 0) m_time->SetText(FormatPlayTime(m_mediaLength));
  // Asked only while playing, because the toggle is meant to halt the player here and not to start
  // a paused one.
  if (m_video && m_video->HasPlayer() && m_video->Engine().IsPlaying()) m_video->Engine().TogglePause();
  EnablePlayButtons(true);
  ShowPlaying(false);
  TellStateShown();
}

void CPlayerBar::ShowResumeNote(long long fromMs) {
  if (m_resumeLabel) m_resumeLabel->SetText("从 " + MinutesText(fromMs / 1000) + " 继续播放");
  Show(m_resumeLabel, true);
  Show(m_fromBeginning, true);
  // A new note replaces the old end time and so gets its full five seconds.
  m_resumeNoteEnd = std::chrono::steady_clock::now() + kResumeNoteShown;
}

void CPlayerBar::HideResumeNote() {
  Show(m_resumeLabel, false);
  Show(m_fromBeginning, false);
  m_resumeNoteEnd.reset();
}

bool CPlayerBar::HasLesson(int step) const { return m_video != nullptr && m_video->HasNeighbour(step); }

void CPlayerBar::ChangeLesson(int step) {
  if (!HasLesson(step)) return;  // the lesson playing goes on
  // Order matters: ResetBar wipes the old lesson's state before the new one is requested, and
  // AfterPlayRequest then asks m_video which stream buttons the new lesson needs.
  ResetBar(true);
  m_video->PlayNeighbour(step);
  AfterPlayRequest();
  TellStateShown();
}

void CPlayerBar::TogglePause() {
  if (m_video == nullptr || !m_video->HasPlayer()) return;
  if (m_ended) {
    m_video->Engine().PlayFromStart();
    m_ended = false;
    m_paused = false;
    m_playPosition = 0;  // not the end any more, before the new start reports
    if (m_position) m_position->SetValue(0);
    ShowPlaying(true);
  } else {
    // The visible button is the record of what to do next: a hidden pause button means resume.
    // Without a pause button in the skin the engine's toggle is used each time.
    const bool resume = m_pause && !m_pause->IsVisible();
    if (resume) {
      m_video->Engine().Resume();
    } else {
      m_video->Engine().TogglePause();
    }
    m_paused = !resume;
    ShowPlaying(resume);
  }
  TellStateShown();
}

// Does nothing when already playing or when stopped, unlike TogglePause, so a repeated call cannot
// flip the state back; Pause below works the same way.
void CPlayerBar::Play() {
  if (ShownState() == State::kPaused) TogglePause();
}

void CPlayerBar::Pause() {
  if (ShownState() == State::kPlaying) TogglePause();
}

void CPlayerBar::SeekTo(long long ms) {
  if (m_video == nullptr || !m_video->HasPlayer()) return;
  m_video->Engine().SetTime(ms);
  // A lesson left at its end stays paused where it now stands.
  if (m_ended) {
    // With m_ended cleared, the next TogglePause no longer starts the lesson over but goes on from
    // the sought place; m_paused keeps ShownState at paused.
    m_ended = false;
    m_paused = true;
  }
}

void CPlayerBar::PlayInClarity(const std::string& clarity) {
  if (m_video == nullptr) return;
  // The length is forgotten so that LookAtPlayer reads it again for the newly requested stream.
  m_mediaLength = 0;
  m_video->PlayRequest(nullptr, clarity);
  AfterPlayRequest();
}

void CPlayerBar::DownloadLessonPlaying() {
  // The lesson playing may come from the watch history and then names no
  // file of its own yet.
  if (m_video == nullptr || !m_video->CurrentLesson().isObject()) return;
  const Json::Value lesson = DownloadRecordOf(m_video->CurrentLesson(), AppSession::Instance().userFolder,
                                              SessionSettingText(Setting::DefaultClarity));
  SendTyped<WM_DOWNLOAD_LESSON>(::GetParent(GetHWND()), lesson, GetHWND());
}

void CPlayerBar::ApplyRate(float rate) {
  m_rateValue = rate;
  if (m_rate) m_rate->SetText(RateText(rate));
  if (m_video) m_video->Engine().SetRate(rate);  // kept for the lessons that follow
  TellStateShown();
}

void CPlayerBar::StepRate(int step) {
  // kPlayRates runs from the fastest down; find the step nearest the rate now.
  const auto nearest = std::min_element(std::begin(kPlayRates), std::end(kPlayRates), [this](float a, float b) {
    return std::fabs(a - m_rateValue) < std::fabs(b - m_rateValue);
  });
  // The step is subtracted because a higher index is slower: from 1.0 at index 5, +1 gives index
  // 4, rate 1.2. From 2.0 at index 0 it gives -1 and the rate stays.
  const auto index = std::distance(std::begin(kPlayRates), nearest) - step;
  if (index < 0 || index >= static_cast<long>(std::size(kPlayRates))) return;
  ApplyRate(kPlayRates[index]);
}

int CPlayerBar::Volume() const { return m_volume ? m_volume->GetValue() : 0; }

void CPlayerBar::SetVolume(int volume) {
  if (m_volume == nullptr) return;
  m_volume->SetValue(volume);
  // The slider is read back, so the engine gets the value it really holds, whatever it made of the
  // number set.
  ApplyVolume(m_volume->GetValue());
  TellStateShown();
}

void CPlayerBar::ApplyVolume(int volume) {
  if (m_video) m_video->Engine().SetVolume(volume);  // kept for the lessons that follow
}

void CPlayerBar::PublishPlayerState() {
  if (m_video == nullptr || !m_video->HasPlayer()) return;
  // The engine's own rate and volume go into the user data, beside the shown text, which follows
  // m_rateValue and may differ.
  if (m_rate) m_rate->SetUserData(RateText(m_video->Engine().PlayerRate()));
  if (m_volume) m_volume->SetUserData(std::to_string(m_video->Engine().PlayerVolume()));
}

void CPlayerBar::HandlePlayerKey(PlayerKey key) {
  if (m_video == nullptr) return;
  PlayerEngine& player = m_video->Engine();
  switch (key) {
    case PlayerKey::kTogglePause: TogglePause(); return;
    case PlayerKey::kBack:
    case PlayerKey::kForward:
      if (player.HasPlayer()) player.SetTime(player.Time() + (key == PlayerKey::kBack ? -kSeekStepMs : kSeekStepMs));
      return;
    case PlayerKey::kVolumeUp:
    case PlayerKey::kVolumeDown:
      SetVolume(Volume() + (key == PlayerKey::kVolumeUp ? kVolumeStep : -kVolumeStep));
      return;
    case PlayerKey::kPreviousLesson: ChangeLesson(-1); return;
    case PlayerKey::kNextLesson: ChangeLesson(+1); return;
    case PlayerKey::kSlower: StepRate(-1); return;
    case PlayerKey::kFaster: StepRate(+1); return;
    default: return;
  }
}

// rise is how far above the button's top the popup is placed: a button at y 700 with a rise of 262
// gives y 438.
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
      // pSender was tested for null above, so the match also proves that m_position exists.
      const int value = m_position->GetValue();
      if (value >= 999) {
        m_playPosition = 999;  // no seek: the next tick treats the lesson as ended
      } else if (m_video) {
        m_video->Engine().SetPosition(value);
      }
    } else if (msg.pSender == m_volume) {
      ApplyVolume(m_volume->GetValue());
    }
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.pSender == m_play || msg.pSender == m_pause) {
    TogglePause();
  } else if (msg.pSender == m_prev) {
    ChangeLesson(-1);
  } else if (msg.pSender == m_next) {
    ChangeLesson(+1);
  } else if (msg.pSender == m_fromBeginning) {
    // Hidden at once, without waiting for the five seconds: after the jump to 0 the note would no
    // longer be true.
    HideResumeNote();
    if (m_video) m_video->Engine().SetTime(0);
  } else if (name == "ratebtn") {
    OpenPopup(new CPlayRateWnd(GetHWND()), *msg.pSender, 262);
  } else if (name == "claritybtn") {
    OpenPopup(new CPlayVersionWnd(GetHWND()), *msg.pSender, 156);
  } else if (name == "catalogbtn") {
    SendToMain(WM_STOP_PLAYBACK);  // also out of full screen
  } else if (name == "fullscreenbtn") {
    SendToMain(WM_FULLSCREEN_ENTER);
  } else if (name == "exitfullscreenbtn") {
    SendToMain(WM_FULLSCREEN_EXIT);
  } else if (name == "downloadbtn") {
    DownloadLessonPlaying();
  }
}
