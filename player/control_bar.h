#pragma once
// The control bar under the video: play and pause, previous and next lesson,
// the position slider with the elapsed and total time, volume and back to
// the catalogue, the rate and clarity popups, and the player's keys. It
// drives the video window it is given directly; only what belongs to its
// parent, the main window (back to the catalogue, full screen, a download's
// request), goes there as a message. Every 200 ms it shows the times and
// handles the end of a lesson (the next one with auto-play on while there is
// one; otherwise the lesson stays at its end, paused). The rate and volume
// chosen hold for every lesson of the login session. UI thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "player/player_keys.h"
#include "window/child_panel.h"

class CMediaDlg;
class PopupMenu;
class CSliderUI;

class CPlayerBar : public ChildPanel {
 public:
  CPlayerBar() : ChildPanel("playerbar.xml") {}

  // The video window whose player the bar drives and follows (its positions
  // and its end). Once, before the first lesson; the video window outlives
  // the bar's use of it (both go with their parent).
  void SetVideoWindow(CMediaDlg* video);
  // After a login: normal rate.
  void ResetSession();
  // Before a new lesson: length unknown, the play button shown; previous
  // and next only in an online session.
  void ResetBar(bool online);
  // After a lesson was asked for: the play and pause buttons off until its
  // player reports a position; the clarity and download buttons for a
  // stream only.
  void AfterPlayRequest();
  // "exitfullscreenbtn" in full screen, "fullscreenbtn" otherwise.
  void ShowFullScreenButtons(bool fullScreen);
  // The keys that act on the player and the lesson; the main window handles
  // the full-screen ones, also when they come over the bar.
  void HandlePlayerKey(PlayerKey key);
  void Notify(TNotifyUI& msg) override;

  // For the desktop's player controls, the same paths as the bar's buttons
  // and keys. What the bar shows: no lesson open (stopped), a lesson paused
  // by the student or left at its end (paused), or one playing or starting.
  enum class State { kStopped, kPaused, kPlaying };
  State ShownState() const;
  // Play and pause as the buttons do; nothing without a lesson.
  void Play();
  void Pause();
  void TogglePause();
  // Previous (-1) or next (+1) lesson; nothing, the lesson playing going on,
  // when the playlist has none.
  void ChangeLesson(int step);
  bool HasLesson(int step) const;
  // Moves the lesson to `ms` from its start; nothing without a lesson.
  void SeekTo(long long ms);
  void ApplyRate(float rate);
  float Rate() const { return m_rateValue; }
  // The volume slider's value, 0 to 100, and setting it as the slider does.
  int Volume() const;
  void SetVolume(int volume);
  // Told after each look at the player (every 200 ms) and after each change
  // the bar makes itself, so a follower sees what the bar shows.
  void SetOnStateShown(std::function<void()> onShown) { m_onStateShown = std::move(onShown); }

 protected:
  const char* GetWindowClassName() const override { return "player"; }
  void InitWindow() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  // From the player: a position in thousandths; the lesson plays.
  void SetPlayPosition(int thousandths);
  void OnBarTimer();
  // Shows the times and handles the end of the lesson.
  void LookAtPlayer();
  // The lesson ended: the next one with auto-play on while there is one,
  // otherwise it stays at its end, paused, and play starts it over.
  void HandleLessonEnd();
  // The clarity popup's choice: the lesson plays again in `clarity`.
  void PlayInClarity(const std::string& clarity);
  // Asks the main window to download the lesson playing, with its notices over the bar.
  void DownloadLessonPlaying();
  // Moves the rate one step of the rate popup's list: +1 faster, -1 slower.
  void StepRate(int step);
  void ApplyVolume(int volume);
  void ShowPlaying(bool playing);
  // "downloadbtn" and "claritybtn": shown for a stream, hidden for a
  // downloaded lesson playing from its file.
  void ShowStreamButtons(bool show);
  // "从 mm:ss 继续播放" and "从头播放", for a few seconds.
  void ShowResumeNote(long long fromMs);
  void HideResumeNote();
  // Opens a popup `rise` pixels above the top of `button`, at its left edge.
  void OpenPopup(PopupMenu* popup, const CControlUI& button, int rise);
  void EnablePlayButtons(bool enable);
  void UpdateLessonButtons(bool playing);
  void TellStateShown();
  // The player's rate and volume, for the automation channel ("video"'s user data).
  void PublishPlayerState();
  LRESULT SendToMain(UINT uMsg, WPARAM wParam = 0);

  CMediaDlg* m_video = nullptr;
  std::int64_t m_mediaLength = 0;
  int m_playPosition = 0;
  bool m_ended = false;
  bool m_paused = false;  // by the student, since the lesson started
  float m_rateValue = 1.0f;
  CControlUI* m_prev = nullptr;
  CControlUI* m_play = nullptr;
  CControlUI* m_pause = nullptr;
  CControlUI* m_next = nullptr;
  CSliderUI* m_position = nullptr;
  CSliderUI* m_volume = nullptr;
  CControlUI* m_rate = nullptr;
  CControlUI* m_time = nullptr;
  CControlUI* m_totalTime = nullptr;
  CControlUI* m_resumeLabel = nullptr;
  CControlUI* m_fromBeginning = nullptr;
  std::optional<std::chrono::steady_clock::time_point> m_resumeNoteEnd;
  std::function<void()> m_onStateShown;
};
