#pragma once
// The video window: a page of the main window over which the lesson plays.
// It holds the one player, the lesson playing, the class's playlist and the
// clarity, and decides what plays: a downloaded lesson from its file, any
// other from its stream in the chosen clarity. UI thread only.

#include <optional>
#include <string>

#include <json/value.h>

#include "player/player_engine.h"
#include "player/study_log.h"
#include "window/child_panel.h"

class CVideoFrameUI;

class CMediaDlg : public ChildPanel {
 public:
  CMediaDlg() : ChildPanel("media.xml") {}

  // Plays `record` (or, without one, the current lesson again) in `clarity`
  // ("0", "1", "2", or "-1" for the settings' default). A downloaded lesson
  // plays from its file; one whose file is gone says so instead. Shows the
  // lesson's title in the main window's caption and records the watch in the
  // history, also when nothing could be opened. A lesson left before its
  // end continues where it was left (store/play_positions.h). Never waits:
  // the player opens the media on libVLC's threads.
  void PlayRequest(const Json::Value* record, const std::string& clarity);
  // The lessons of the class playing, in order; an empty list until it is
  // known. A list that does not hold the lesson playing is ignored.
  void SetPlaylist(const Json::Value& playlist);
  // Saves where the lesson stands, stops the player (its release goes on off
  // the UI thread), clears the picture and the notice, and puts the logo
  // back in the caption.
  void StopPlayback();
  // Where the lesson playing was continued from, in ms, once after each play
  // request that continued one; nullopt otherwise.
  std::optional<long long> TakeResumedFrom();
  // Records where the lesson stands and writes it before returning: for the
  // end of the program, which does not wait for workers.
  void SavePositionNow();
  // Whether the playlist has a lesson `step` places from the current one
  // (-1 previous, +1 next).
  bool HasNeighbour(int step) const;
  // Plays that lesson in the default clarity; false (and the lesson playing
  // goes on) when there is none.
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
  // Keys and a double click over the video go to the main window.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPicture(bool show);
  // A line over the video page (empty: none), for a lesson that cannot play.
  void ShowNotice(const std::string& text);
  // Records where the lesson playing stands, once its length is known;
  // false without a player or a length.
  bool RecordPosition();
  // Records it and saves it on a worker.
  void SavePosition();

  PlayerEngine m_engine;
  Json::Value m_currentLesson;
  Json::Value m_playlist;
  std::string m_clarity = "-1";
  bool m_playsFile = false;
  std::optional<long long> m_resumedFrom;
  StudyLog m_studyLog;
  CVideoFrameUI* m_video = nullptr;
  CControlUI* m_logo = nullptr;
  CControlUI* m_notice = nullptr;
};
