#pragma once
// The control bar under the video: play and pause, previous and next lesson,
// the position slider with the elapsed and total time, volume and back to
// the catalogue, the rate and clarity popups. Its actions go to the main window as the program's
// messages; every 200 ms it shows the times and handles the end of a lesson
// (the next one with auto-play on, otherwise back to the start, paused).
// UI thread only.

#include <cstdint>

#include "window/child_panel.h"

class CMediaDlg;
class PopupMenu;
class CSliderUI;

class CPlayerBar : public ChildPanel {
 public:
  CPlayerBar() : ChildPanel("playerbar.xml") {}

  // The video window whose player the bar watches.
  void SetVideoWindow(CMediaDlg* video) { m_video = video; }
  // Before a new lesson: normal rate, length unknown, the play button shown;
  // previous and next only in an online session.
  void ResetBar(bool online);
  // From the player: a position in thousandths; the lesson plays.
  void SetPlayPosition(int thousandths);
  // Disables the play and pause buttons until the player reports a position.
  void DisablePlayButtons();
  // From the player: the lesson reached its end, whatever the last position said.
  void OnEndReached();
  // "downloadbtn" and "claritybtn": shown for a stream, hidden for a
  // downloaded lesson playing from its file.
  void ShowStreamButtons(bool show);
  // "exitfullscreenbtn" in full screen, "fullscreenbtn" otherwise.
  void ShowFullScreenButtons(bool fullScreen);
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "player"; }
  void InitWindow() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBarTimer();
  // The lesson ended: the next one with auto-play on, otherwise rewound and paused.
  void HandleLessonEnd();
  // Previous (-1) or next (+1) lesson.
  void ChangeLesson(int step);
  void ShowPlaying(bool playing);
  // Opens a popup `rise` pixels above the top of `button`, at its left edge.
  void OpenPopup(PopupMenu* popup, const CControlUI& button, int rise);
  void EnablePlayButtons(bool enable);
  void EnableLessonButtons(bool enable);
  LRESULT SendToMain(UINT uMsg, WPARAM wParam = 0);

  CMediaDlg* m_video = nullptr;
  std::int64_t m_mediaLength = 0;
  int m_playPosition = 0;
  CControlUI* m_prev = nullptr;
  CControlUI* m_play = nullptr;
  CControlUI* m_pause = nullptr;
  CControlUI* m_next = nullptr;
  CSliderUI* m_position = nullptr;
  CControlUI* m_rate = nullptr;
  CControlUI* m_time = nullptr;
  CControlUI* m_totalTime = nullptr;
};
