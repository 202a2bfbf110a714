#pragma once
// PlayerEngine: plays one lesson video at a time with libVLC and hands its
// pictures, its position and its end to the UI thread. Used on the UI thread
// only; every callback the owner sets runs on the UI thread.
//
// libVLC decodes on threads of its own. They never wait for the UI thread:
// pictures and positions go through UiLatest (the newest wins), the end
// through PostToUi, each guarded by a token of the player they come from, so
// nothing of a player arrives after it was stopped or replaced, or after the
// engine is gone.
//
// What libVLC does not do by itself: a player whose media has ended stays at
// its end until it is stopped (Resume and TogglePause start it over), and a
// stream that never answers stays opening without any event (the owner
// decides how long to wait and calls Stop).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/skin/video_frame.h"

struct libvlc_media_t;
class StreamSource;

// The fraction of the media played, in thousandths, truncated: 0.9995 is 999.
int PositionToThousandths(float position);

class PlayerEngine {
 public:
  using FrameSink = std::function<void(std::shared_ptr<const VideoFrame>)>;

  struct FrameSize {
    int width = 0;
    int height = 0;
  };

  PlayerEngine();
  ~PlayerEngine();  // stops the player
  PlayerEngine(const PlayerEngine&) = delete;
  PlayerEngine& operator=(const PlayerEngine&) = delete;

  // Each picture as it is due, the newest when the UI thread is late. The
  // frames are the ones libVLC rendered into, never written again while
  // anyone holds them; keep only the one shown (720p is 3.7 MB a frame).
  void SetFrameSink(FrameSink sink) { frameSink_ = std::move(sink); }
  // The position in thousandths of the media, as libVLC reports it.
  void SetOnPosition(std::function<void(int)> onPosition) { onPosition_ = std::move(onPosition); }
  void SetOnEndReached(std::function<void()> onEndReached) { onEndReached_ = std::move(onEndReached); }

  // Plays a local file (UTF-8 path). An empty path plays nothing, leaves the
  // current playback alone and returns false. Otherwise the current player
  // is stopped and released first; false when libVLC refuses the media.
  // A positive `startMs` starts the media there instead of at its start.
  bool PlayFile(const std::string& path, long long startMs = 0);
  // The same for an http or https URL (the scheme in any letter case),
  // which the program reads for libVLC (stream_source.h: no redirect is
  // followed); any other text plays nothing and returns false.
  bool PlayUrl(const std::string& url, long long startMs = 0);

  // Nothing of the player is delivered afterwards; a worker detaches its
  // events, stops and releases it and gives the memory it freed back to the
  // system. Harmless without a player.
  void Stop();
  // Pauses a playing player, plays a paused one; one that ended starts over.
  void TogglePause();
  // Plays a paused player; one that ended starts over.
  void Resume();
  // Plays from the start, whether the player ended, pauses or plays.
  void PlayFromStart();
  // Seeks to `thousandths` of the media (0 to 1000).
  void SetPosition(int thousandths);
  // Seeks to `ms` from the start, clamped to the media.
  void SetTime(long long ms);
  // Kept for the players that follow too.
  void SetRate(float rate);
  void SetVolume(int volume);  // 0 to 100
  // What the player plays at now: its rate, and the volume libVLC took for
  // it (1 and -1 without a player; -1 until its audio output took one).
  float PlayerRate() const;
  int PlayerVolume() const;

  long long Length() const;  // ms; 0 without a player or while unknown
  long long Time() const;    // ms played; 0 without a player
  bool HasPlayer() const { return player_ != nullptr; }
  // Whether the player is playing now (not opening, paused, ended or stopped).
  bool IsPlaying() const;
  // The size of the pictures the player renders; 0 by 0 until it knows.
  FrameSize CurrentFrameSize() const;

 private:
  struct Player;
  friend class PlayerReleases;
  // What the player plays, for a start over.
  struct Source {
    bool isUrl = false;
    std::string text;
  };

  bool Play(libvlc_media_t* media, long long startMs);
  void StartOver();

  std::unique_ptr<Player> player_;
  std::unique_ptr<StreamSource> stream_;  // the stream the player reads, if it plays one
  FrameSink frameSink_;
  std::function<void(int)> onPosition_;
  std::function<void()> onEndReached_;
  Source source_;
  std::optional<float> rate_;
  std::optional<int> volume_;
};

// Waits until every player stopped so far was released on its worker (a
// test's end: a release still running while the process exits would tear
// libVLC down under it). Not on the UI thread's work.
void AwaitPlayerReleases();

// The version of libVLC the player runs with, as libVLC says it. Any thread.
std::string VlcVersionText();
