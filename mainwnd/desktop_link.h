#pragma once
// The main window on the student's desktop (desktop/): the screen saver is
// held off while the control bar shows a lesson playing; the desktop's
// player controls and media keys (MPRIS2) show the lesson and act through
// the control bar as its buttons and keys do; a download that finishes or
// fails while the downloads page is not in view is announced, when the
// settings' "下载完成时通知" is on. UI thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <json/value.h>

#include "ui/runtime/win_types.h"

class AppSession;
class DownloadAnnouncer;
class MediaPlayerBus;
class PlaybackHost;
class ScreenSaverHold;
struct NowPlaying;

// What the link needs of the main window.
struct DesktopHost {
  HWND mainWnd = nullptr;
  PlaybackHost* playback = nullptr;
  // The class page's detail and the user's folder, for the teacher and cover
  // of the lesson playing (UI thread fields).
  const AppSession* session = nullptr;
  // Whether the student looks at the downloads page now.
  std::function<bool()> downloadsInView;
  // Opens the downloads page, in front.
  std::function<void()> showDownloads;
};

class DesktopLink {
 public:
  DesktopLink();
  ~DesktopLink();
  DesktopLink(const DesktopLink&) = delete;
  DesktopLink& operator=(const DesktopLink&) = delete;

  // Once, after the playback host is made: follows its control bar from now on.
  void Connect(DesktopHost host);
  // A lesson's download finished, or failed for good with `reason`.
  void DownloadFinished(const Json::Value& lesson);
  void DownloadFailed(const Json::Value& lesson, const std::string& reason);
  // Logout: what the announcements offered for the user leaving does nothing.
  void ForgetUser();
  // The program ends: the screen saver hold goes back at once.
  void LetGo();

 private:
  class BarControls;
  // Shows what the control bar shows: to the hold and to the player controls.
  void Follow();
  // The lesson's part of what the controls show, remembered per lesson.
  const NowPlaying& LessonPart(const Json::Value& lesson);
  // A jump of the position other than by playing on is signalled as a seek.
  void NoteSeek(const std::string& trackId, long long positionMs, double rate, bool playing);
  bool Announcing() const;

  DesktopHost host_;
  std::unique_ptr<ScreenSaverHold> hold_;
  std::unique_ptr<BarControls> controls_;
  std::unique_ptr<MediaPlayerBus> bus_;
  std::unique_ptr<DownloadAnnouncer> announcer_;
  std::unique_ptr<NowPlaying> lessonPart_;
  Json::Value lessonPartOf_;  // the lesson record the part was made from
  std::string seekTrack_;
  long long seekPositionMs_ = 0;
  std::chrono::steady_clock::time_point seekSeenAt_;
};
