#pragma once
// Playback in the main window: the video window and the control bar over the
// pages, and the bar's backdrop for full screen. It starts a lesson chosen on
// a page, closes the video page again, hands the player's keys on and lays
// out full screen, which ends with the lesson. The main window owns one and
// routes the playback messages to it. UI thread only.

#include <json/value.h>

#include "player/player_keys.h"
#include "ui/runtime/win_types.h"

class CMediaDlg;
class CPlayerBar;
class PagePanel;

class PlaybackHost {
 public:
  // Creates the video window, the backdrop and the control bar inside
  // `mainWnd`, hidden, and gives the bar the video window.
  void Create(HWND mainWnd);
  // After a login: the rate of the new session.
  void ResetSession();
  // Plays a lesson chosen on a page: the class's playlist, the video window
  // and the control bar over the page, the lesson in the default clarity.
  // The lesson starts at once; previous and next wait for the playlist.
  void Play(const Json::Value& record);
  // Stops the lesson playing, if any, leaves full screen and hides the video
  // window and the control bar.
  void Hide();
  // Whether the video page (a lesson, playing or not) is shown.
  bool Shown() const;
  // A key of the player: full screen here, the rest by the control bar;
  // nothing while the video page is hidden.
  void HandleKey(PlayerKey key);
  // Full screen: the main window fills the screen, the video all of it but
  // the bar, which is centred at the bottom over its backdrop; leaving puts
  // every window back where it was.
  void EnterFullScreen();
  void LeaveFullScreen();
  // Records where the lesson stands and writes it before returning: for the
  // end of the program.
  void SavePositionNow();
  // The video window, over which a lesson's notices show; nullptr when it
  // could not be made.
  HWND VideoWindow() const;
  // The video window and the control bar themselves, for the desktop's
  // player controls; nullptr when they could not be made.
  CMediaDlg* Video() const { return video_; }
  CPlayerBar* Bar() const { return bar_; }

 private:
  HWND mainWnd_ = nullptr;
  // Child windows of the main window; each deletes itself when its window is gone.
  CMediaDlg* video_ = nullptr;
  CPlayerBar* bar_ = nullptr;
  PagePanel* backdrop_ = nullptr;
  bool fullScreen_ = false;
  RECT savedMainRect_{};
  RECT savedVideoRect_{};
  RECT savedBarRect_{};
};
