#pragma once
// The video window: a page of the main window over which the lesson plays.
// It holds the one player, the lesson playing, the class's playlist and the
// clarity, and decides what plays: a downloaded lesson from its file, any
// other from its stream in the chosen clarity. UI thread only.

#include <string>

#include <json/value.h>

#include "player/play_checks.h"
#include "player/player_engine.h"
#include "window/child_panel.h"

class CVideoFrameUI;

class CMediaDlg : public ChildPanel {
 public:
  CMediaDlg() : ChildPanel("media.xml") {}

  // Plays `record` (or, without one, the current lesson again) in `clarity`
  // ("0", "1", "2", or "-1" for the settings' default), keeping `playlist`
  // when one is given. Shows the lesson's title in the main window's caption
  // and records the watch in the history, also when nothing could be opened.
  void PlayRequest(const Json::Value* record, const std::string& clarity, const Json::Value* playlist);
  // Stops and releases the player after the second the library is given to
  // settle, and puts the logo back in the caption.
  void StopPlayback();
  // Plays the lesson `step` places from the current one in the playlist (-1
  // previous, +1 next) in the default clarity; false when there is none.
  bool PlayNeighbour(int step);
  bool HasPlayer() const { return m_engine.HasPlayer(); }
  // Whether the lesson playing plays from its downloaded file.
  bool PlaysDownloadedFile() const { return m_playsFile; }
  PlayerEngine& Engine() { return m_engine; }
  std::string CurrentCourseId() const;
  // The record of the lesson playing or played last (null before the first).
  const Json::Value& CurrentLesson() const { return m_currentLesson; }
  // Full screen keeps the logo in the middle of the large video area;
  // leaving it puts the logo back in its place of the skin.
  void CentreLogo(int videoWidth, int videoHeight);
  void ResetLogo();

 protected:
  const char* GetWindowClassName() const override { return "media"; }
  void InitWindow() override;
  // Keys over the video do nothing.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPicture(bool show);

  PlayerEngine m_engine;
  Json::Value m_currentLesson;
  Json::Value m_playlist;
  std::string m_clarity = "-1";
  bool m_playsFile = false;
  StudyLog m_studyLog;
  CVideoFrameUI* m_video = nullptr;
  CControlUI* m_logo = nullptr;
};
