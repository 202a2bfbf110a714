#pragma once
// The desktop's player controls and the keyboard's media keys (MPRIS2): the
// program owns "org.mpris.MediaPlayer2.orvikplayer" on the session bus for
// its whole run, with the object "/org/mpris/MediaPlayer2" and both MPRIS
// interfaces (the player's identity, raise and quit; playback, the lesson's
// metadata, position, rate and volume). Every change of what it shows is
// signalled (PropertiesChanged), so GNOME's and KDE's controls follow
// without polling; the position is read when asked for. Without a session
// bus it does nothing. UI thread only.

#include <memory>

#include "desktop/now_playing.h"

// What the desktop may ask of the player, answered through the same paths
// as the control bar's buttons and keys. UI thread only.
class MediaControls {
 public:
  virtual ~MediaControls() = default;
  virtual void Raise() = 0;
  // Ends the program as closing the main window does.
  virtual void Quit() = 0;
  // Asked only while a lesson is open; each does nothing where the control
  // bar would not act (no lesson that way, a position outside the lesson).
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void PlayPause() = 0;
  // Leaves the video page as "目录" does.
  virtual void Stop() = 0;
  // Previous (-1) or next (+1) lesson.
  virtual void ChangeLesson(int step) = 0;
  // Moves the lesson to `positionUs` from its start.
  virtual void SeekTo(long long positionUs) = 0;
  // Where the lesson stands; 0 without one.
  virtual long long PositionUs() = 0;
  virtual void SetRate(double rate) = 0;
  virtual void SetVolume(double volume) = 0;  // 0 to 1
};

class MediaPlayerBus {
 public:
  // Registers the object and asks for the name without waiting. `controls`
  // outlives the bus object.
  explicit MediaPlayerBus(MediaControls& controls);
  ~MediaPlayerBus();
  MediaPlayerBus(const MediaPlayerBus&) = delete;
  MediaPlayerBus& operator=(const MediaPlayerBus&) = delete;

  // What the player shows now; each property that changed is signalled.
  void Show(const NowPlaying& now);
  // The lesson jumped to `positionUs` (a seek, not playing on): Seeked.
  void SignalSeeked(long long positionUs);

 private:
  class Object;
  std::unique_ptr<Object> object_;
};
