#include "player/player_engine.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/thread_role.h"
#include "net/web_address.h"
#include "player/stream_source.h"
#include "player/vlc_handles.h"
#include "ui/runtime/ui_thread.h"

namespace {

// Converters may write a little past the last line they were given; each
// frame keeps these lines spare so that they write into it.
constexpr unsigned kSpareLines = 16;

// Frames in use at once while playing: the one libVLC renders into, the
// newest on its way to the UI thread and the one the video control shows.
constexpr size_t kPooledFrames = 3;

// libVLC's default is a decoder thread per core and one more, each holding
// pictures of its own; two decode a lesson's 720p in real time with room to
// spare, and keep the memory of a player the same on every machine.
constexpr char kDecoderThreads[] = ":avcodec-threads=2";

// The chromas of pictures that stay in a hardware decoder's memory (VA-API
// and VDPAU). libVLC's decoder offers each of them to the video output
// before it decodes in software, whatever its options say; the pictures are
// wanted in memory, where nothing here turns such surfaces, and libVLC would
// search its converters for a way at length, logging every step that fails.
// Refused at once, the decoder goes on in software.
constexpr const char* kHardwareSurfaces[] = {"VAOP", "VAO0", "VDV0", "VDV2", "VDV4"};

bool IsHardwareSurface(const char* chroma) {
  for (const char* surface : kHardwareSurfaces) {
    if (std::memcmp(chroma, surface, 4) == 0) return true;
  }
  return false;
}

}  // namespace

int PositionToThousandths(float position) { return static_cast<int>(position * 1000.0f); }

// One libVLC media player and what its threads hand to the UI thread. The
// hand-offs hold while `token` lives, that is until this player is stopped
// and released; the player is released before anything it calls into.
struct PlayerEngine::Player {
  Player(PlayerEngine* owner, VlcMediaPlayer player)
      : engine(owner),
        guard(UiGuard::ForObject(std::weak_ptr<const char>(token))),
        frames(guard,
               [owner](const std::shared_ptr<const VideoFrame>& frame) {
                 const FrameSink sink = owner->frameSink_;
                 if (sink) sink(frame);
               }),
        positions(guard,
                  [owner](const int& thousandths) {
                    const std::function<void(int)> onPosition = owner->onPosition_;
                    if (onPosition) onPosition(thousandths);
                  }),
        handle(std::move(player)) {}

  ~Player() {
    RefuseOnUiThread("a libVLC player's stop");
    DetachEvents();
    libvlc_media_player_stop(handle.get());
    handle.reset();  // no callback of it runs any more
  }

  void AttachEvents() {
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(handle.get());
    for (const libvlc_event_type_t type : kEvents) {
      if (libvlc_event_attach(events, type, &Player::OnEvent, this) == 0) attached.push_back(type);
    }
  }

  // libVLC waits here for a callback of these events that is running.
  void DetachEvents() {
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(handle.get());
    for (const libvlc_event_type_t type : attached) libvlc_event_detach(events, type, &Player::OnEvent, this);
    attached.clear();
  }

  void SetRendering() {
    libvlc_video_set_callbacks(handle.get(), &Player::Lock, &Player::Unlock, &Player::Display, this);
    libvlc_video_set_format_callbacks(handle.get(), &Player::Format, &Player::Cleanup);
  }

  // libVLC's event thread.
  static void OnEvent(const libvlc_event_t* event, void* opaque) {
    auto* self = static_cast<Player*>(opaque);
    if (event->type == libvlc_MediaPlayerPositionChanged) {
      self->positions.Publish(PositionToThousandths(event->u.media_player_position_changed.new_position));
    } else if (event->type == libvlc_MediaPlayerEndReached) {
      PlayerEngine* owner = self->engine;
      PostToUi(self->guard, [owner] {
        const std::function<void()> onEndReached = owner->onEndReached_;
        if (onEndReached) onEndReached();
      });
    }
  }

  // The video output's thread, for each of the callbacks below. The
  // pictures are asked for in the video's own size: the size libVLC offers
  // here is the decoder's, padded to whole blocks. Any chroma other than a
  // hardware decoder's surfaces converts straight to RV32.
  static unsigned Format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                         unsigned* lines) {
    const bool refused = IsHardwareSurface(chroma);
    NoteVideoOutputAnswer(refused);
    if (refused) return 0;
    auto* self = static_cast<Player*>(*opaque);
    unsigned w = 0;
    unsigned h = 0;
    if (libvlc_video_get_size(self->handle.get(), 0, &w, &h) != 0 || w == 0 || h == 0) {
      w = *width;
      h = *height;
    }
    std::memcpy(chroma, "RV32", 4);
    *width = w;
    *height = h;
    pitches[0] = w * 4;
    lines[0] = h;
    std::lock_guard lock(self->mutex);
    self->size = {static_cast<int>(w), static_cast<int>(h)};
    self->ReleaseFrames();
    return 1;
  }

  // The video output closes (the player stops or changes its format).
  static void Cleanup(void* opaque) {
    auto* self = static_cast<Player*>(opaque);
    std::lock_guard lock(self->mutex);
    self->size = {};
    self->ReleaseFrames();
  }

  static void* Lock(void* opaque, void** planes) {
    auto* self = static_cast<Player*>(opaque);
    std::lock_guard lock(self->mutex);
    self->rendering.reset();  // rendered and never shown: free again
    self->rendering = self->FreeFrame();
    planes[0] = self->rendering->bytes.data();
    return nullptr;
  }

  static void Unlock(void* opaque, void* picture, void* const* planes) {}

  // The picture is due: the frame it was rendered into goes to the UI thread
  // as it is, and is not written again while anyone holds it.
  static void Display(void* opaque, void* picture) {
    auto* self = static_cast<Player*>(opaque);
    std::shared_ptr<const VideoFrame> frame;
    {
      std::lock_guard lock(self->mutex);
      frame = std::move(self->rendering);
    }
    if (frame != nullptr) self->frames.Publish(std::move(frame));
  }

  // Under mutex. A pooled frame that only the pool holds, else a new one,
  // pooled while the pool has room.
  std::shared_ptr<VideoFrame> FreeFrame() {
    for (const std::shared_ptr<VideoFrame>& frame : pool) {
      // Nobody can take a new hold of it: the pool's pointer is the only one
      // left and is read under mutex. The fence orders the last holder's
      // reads of the pixels, before it let go, before the writes to come.
      if (frame.use_count() == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
        return frame;
      }
    }
    auto frame = std::make_shared<VideoFrame>();
    frame->width = size.width;
    frame->height = size.height;
    frame->pitch = size.width * 4;
    frame->bytes.resize(static_cast<size_t>(frame->pitch) * (static_cast<size_t>(size.height) + kSpareLines));
    if (pool.size() < kPooledFrames) pool.push_back(frame);
    return frame;
  }

  // Under mutex. Frames still held elsewhere live on with their holders.
  void ReleaseFrames() {
    rendering.reset();
    pool.clear();
    pool.shrink_to_fit();
  }

  static constexpr libvlc_event_type_t kEvents[] = {libvlc_MediaPlayerPositionChanged, libvlc_MediaPlayerEndReached};

  PlayerEngine* const engine;
  std::shared_ptr<const char> token = std::make_shared<const char>();  // reset: nothing more is delivered
  const UiGuard guard;
  UiLatest<std::shared_ptr<const VideoFrame>> frames;
  UiLatest<int> positions;
  std::vector<libvlc_event_type_t> attached;  // UI thread
  int volume = -1;                            // UI thread: the volume libVLC took for this player, -1 before one

  mutable std::mutex mutex;  // guards size, pool and rendering
  FrameSize size;
  std::vector<std::shared_ptr<VideoFrame>> pool;  // frames of `size`, reused
  std::shared_ptr<VideoFrame> rendering;          // between Lock and Display

  VlcMediaPlayer handle;  // destroyed first
};

// Players stopped and released on workers: libVLC's stop waits for its
// decoder and output threads, tens of milliseconds the window must not wait.
class PlayerReleases {
 public:
  static PlayerReleases& Instance() {
    static PlayerReleases* releases = new PlayerReleases;  // workers may outlive main
    return *releases;
  }

  // The player goes first: it may still read from the stream until it stops.
  void Release(std::unique_ptr<PlayerEngine::Player> player, std::unique_ptr<StreamSource> stream);
  // Waits until every release started has ended.
  void Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;  // under mutex_
};

void PlayerReleases::Release(std::unique_ptr<PlayerEngine::Player> player, std::unique_ptr<StreamSource> stream) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  // Shared by the copies of the step; whichever thread runs it releases both.
  struct Released {
    std::unique_ptr<PlayerEngine::Player> player;
    std::unique_ptr<StreamSource> stream;
  };
  auto released = std::make_shared<Released>(Released{std::move(player), std::move(stream)});
  auto release = [this, released] {
    released->player.reset();
    released->stream.reset();
    // libVLC's threads have freed their pictures and buffers, but malloc
    // keeps what was freed for the next allocation; give the free pages back.
    malloc_trim(0);
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  };
  // Without a worker the release runs here rather than never.
  if (!StartWorkerThread(release)) release();
}

PlayerEngine::PlayerEngine() = default;

PlayerEngine::~PlayerEngine() {
  Stop();
  // The players' threads call into libVLC's instance, which outlives them.
  AwaitPlayerReleases();
}

void AwaitPlayerReleases() { PlayerReleases::Instance().Wait(); }

bool PlayerEngine::PlayFile(const std::string& path, long long startMs) {
  if (path.empty()) return false;
  Stop();
  libvlc_instance_t* instance = SharedVlcInstance();
  if (instance == nullptr) return false;
  source_ = {false, path};
  return Play(libvlc_media_new_path(instance, path.c_str()), startMs);
}

bool PlayerEngine::PlayUrl(const std::string& url, long long startMs) {
  if (!IsWebAddress(url)) return false;
  Stop();
  libvlc_instance_t* instance = SharedVlcInstance();
  if (instance == nullptr) return false;
  source_ = {true, url};
  stream_ = std::make_unique<StreamSource>(url);
  return Play(stream_->NewMedia(instance), startMs);
}

bool PlayerEngine::Play(libvlc_media_t* newMedia, long long startMs) {
  const VlcMedia media(newMedia);
  if (media == nullptr) return false;
  libvlc_media_add_option(media.get(), kDecoderThreads);
  if (startMs > 0) {
    char option[64];
    std::snprintf(option, sizeof option, ":start-time=%lld.%03lld", startMs / 1000, startMs % 1000);
    libvlc_media_add_option(media.get(), option);
  }
  VlcMediaPlayer handle(libvlc_media_player_new_from_media(media.get()));
  if (handle == nullptr) return false;
  player_ = std::make_unique<Player>(this, std::move(handle));
  libvlc_media_player_t* mp = player_->handle.get();
  player_->SetRendering();
  if (rate_) libvlc_media_player_set_rate(mp, *rate_);
  if (volume_) libvlc_audio_set_volume(mp, *volume_);
  player_->AttachEvents();
  if (libvlc_media_player_play(mp) != 0) {
    Stop();
    return false;
  }
  return true;
}

void PlayerEngine::Stop() {
  // A read that waits for the school ends at once, so the player stops soon.
  if (stream_) stream_->Stop();
  if (player_ == nullptr) {
    stream_.reset();
    return;
  }
  player_->token.reset();  // what its threads still hand over is dropped
  PlayerReleases::Instance().Release(std::move(player_), std::move(stream_));
}

// A player that reached the end ignores play until it is stopped: a new
// player of the same media takes its place.
void PlayerEngine::StartOver() {
  const Source again = source_;
  if (again.isUrl) {
    PlayUrl(again.text);
  } else {
    PlayFile(again.text);
  }
}

void PlayerEngine::TogglePause() {
  if (player_ == nullptr) return;
  if (libvlc_media_player_get_state(player_->handle.get()) == libvlc_Ended) {
    StartOver();
  } else {
    libvlc_media_player_pause(player_->handle.get());
  }
}

void PlayerEngine::Resume() {
  if (player_ == nullptr) return;
  if (libvlc_media_player_get_state(player_->handle.get()) == libvlc_Ended) {
    StartOver();
  } else {
    libvlc_media_player_play(player_->handle.get());
  }
}

void PlayerEngine::PlayFromStart() {
  // A seek back in a paused stream near its end may land after it: a new
  // player of the same media starts at its start for certain.
  if (player_ != nullptr) StartOver();
}

void PlayerEngine::SetPosition(int thousandths) {
  if (player_ == nullptr) return;
  libvlc_media_player_set_position(player_->handle.get(), std::clamp(thousandths, 0, 1000) / 1000.0f);
}

void PlayerEngine::SetRate(float rate) {
  rate_ = rate;
  if (player_ != nullptr) libvlc_media_player_set_rate(player_->handle.get(), rate);
}

void PlayerEngine::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  if (player_ != nullptr && libvlc_audio_set_volume(player_->handle.get(), *volume_) == 0) player_->volume = *volume_;
}

void PlayerEngine::SetTime(long long ms) {
  if (player_ == nullptr) return;
  const long long length = Length();
  libvlc_media_player_set_time(player_->handle.get(), std::clamp(ms, 0LL, length > 0 ? length : ms));
}

float PlayerEngine::PlayerRate() const {
  return player_ == nullptr ? 1.0f : libvlc_media_player_get_rate(player_->handle.get());
}

int PlayerEngine::PlayerVolume() const { return player_ == nullptr ? -1 : player_->volume; }

long long PlayerEngine::Length() const {
  return player_ == nullptr ? 0 : std::max<long long>(0, libvlc_media_player_get_length(player_->handle.get()));
}

long long PlayerEngine::Time() const {
  return player_ == nullptr ? 0 : std::max<long long>(0, libvlc_media_player_get_time(player_->handle.get()));
}

bool PlayerEngine::IsPlaying() const {
  return player_ != nullptr && libvlc_media_player_get_state(player_->handle.get()) == libvlc_Playing;
}

PlayerEngine::FrameSize PlayerEngine::CurrentFrameSize() const {
  if (player_ == nullptr) return {};
  std::lock_guard lock(player_->mutex);
  return player_->size;
}

std::string VlcVersionText() {
  const char* version = libvlc_get_version();
  return version != nullptr ? version : "";
}
