// Playback figures, each against a minimal program that uses libVLC alone
// with the same picture callbacks (RV32 into a buffer at the video's size),
// measured in the same run:
//   - time from PlayFile to the first picture on the UI thread, against the
//     minimal program's first display callback (median of several plays);
//   - CPU used while playing the 720p clip, against the minimal program;
//   - resident memory while playing 720p, and idle after the player stopped
//     against before the first play.
// `--seconds N` sets how long each clip plays for the CPU figure (default
// 20); `--soak-minutes N` also plays lessons for N minutes, changing every
// 30 s, and prints the resident memory after the first minute and at the end.
//
//   orvik-bench-playback [--seconds N] [--soak-minutes N]   (run from the build's bin/)
#include <sys/resource.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "player/player_engine.h"
#include "player/vlc_handles.h"
#include "ui/runtime/ui_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Serves the UI thread's queue for `duration`.
void Serve(std::chrono::milliseconds duration) {
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    UiRuntime::ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// libVLC alone: the same RV32 callbacks into a buffer the size of the video.
class MinimalPlayer {
 public:
  explicit MinimalPlayer(const std::string& path) {
    libvlc_media_t* media = libvlc_media_new_path(SharedVlcInstance(), path.c_str());
    player_ = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    libvlc_video_set_callbacks(player_, &Lock, nullptr, &Display, this);
    libvlc_video_set_format_callbacks(player_, &Format, nullptr);
    libvlc_media_player_play(player_);
  }
  ~MinimalPlayer() {
    libvlc_media_player_stop(player_);
    libvlc_media_player_release(player_);
  }
  bool HasPicture() const { return pictures_.load() > 0; }

 private:
  static unsigned Format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                         unsigned* lines) {
    auto* self = static_cast<MinimalPlayer*>(*opaque);
    unsigned w = *width, h = *height;
    libvlc_video_get_size(self->player_, 0, &w, &h);
    std::memcpy(chroma, "RV32", 4);
    *width = w;
    *height = h;
    *pitches = w * 4;
    *lines = h + 16;
    self->buffer_.resize(static_cast<size_t>(*pitches) * *lines);
    return 1;
  }
  static void* Lock(void* opaque, void** planes) {
    auto* self = static_cast<MinimalPlayer*>(opaque);
    planes[0] = self->buffer_.data();
    return nullptr;
  }
  static void Display(void* opaque, void*) {
    auto* self = static_cast<MinimalPlayer*>(opaque);
    // The same work per picture as the client: a copy of the picture.
    std::vector<unsigned char> copy(self->buffer_);
    self->pictures_.fetch_add(1);
  }

  libvlc_media_player_t* player_ = nullptr;
  std::vector<unsigned char> buffer_;
  std::atomic<int> pictures_{0};
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double EngineFirstPictureMs(PlayerEngine& engine, const std::string& path) {
  bool pictured = false;
  engine.SetFrameSink([&](std::shared_ptr<const VideoFrame>) { pictured = true; });
  const auto start = Clock::now();
  engine.PlayFile(path);
  while (!pictured && Clock::now() - start < std::chrono::seconds(10)) UiRuntime::ProcessPendingMessages();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  engine.Stop();
  engine.SetFrameSink(nullptr);
  return ms;
}

double MinimalFirstPictureMs(const std::string& path) {
  const auto start = Clock::now();
  MinimalPlayer player(path);
  while (!player.HasPicture() && Clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ORVIK_QUIET_AUDIO", "1", 0);
  int seconds = 20;
  int soakMinutes = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--soak-minutes") == 0) soakMinutes = std::atoi(argv[i + 1]);
  }
  UiRuntime runtime(argc, argv);
  const std::string media = ORVIK_MEDIA_DIR;
  const std::string clip = media + "long-1.mp4";
  const std::string hd = media + "hd-1.mp4";

  PlayerEngine engine;
  const double idleBefore = ResidentMb();
  std::vector<double> engineMs, minimalMs;
  for (int i = 0; i < 5; ++i) {
    minimalMs.push_back(MinimalFirstPictureMs(clip));
    engineMs.push_back(EngineFirstPictureMs(engine, clip));
  }
  std::printf("first picture: client %.1f ms, libVLC alone %.1f ms, ratio %.2f\n", Median(engineMs), Median(minimalMs),
              Median(engineMs) / Median(minimalMs));

  // CPU and memory while the 720p clip plays.
  double minimalCpu = 0;
  {
    const double before = CpuSeconds();
    MinimalPlayer player(hd);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    minimalCpu = CpuSeconds() - before;
  }
  double engineCpu = 0, playingMb = 0;
  {
    int pictures = 0;
    engine.SetFrameSink([&](std::shared_ptr<const VideoFrame>) { ++pictures; });
    const double before = CpuSeconds();
    engine.PlayFile(hd);
    Serve(std::chrono::seconds(seconds));
    engineCpu = CpuSeconds() - before;
    playingMb = ResidentMb();
    engine.Stop();
    engine.SetFrameSink(nullptr);
    std::printf("720p for %d s: %d pictures reached the UI thread (%.1f a second)\n", seconds, pictures,
                pictures / static_cast<double>(seconds));
  }
  std::printf("CPU while playing 720p: client %.2f s, libVLC alone %.2f s, ratio %.2f\n", engineCpu, minimalCpu,
              engineCpu / minimalCpu);
  Serve(std::chrono::seconds(2));
  const double idleAfter = ResidentMb();
  std::printf("resident memory: %.1f MB playing 720p; idle %.1f MB before the first play, %.1f MB after (%+.1f MB)\n",
              playingMb, idleBefore, idleAfter, idleAfter - idleBefore);

  if (soakMinutes > 0) {
    const char* clips[] = {"long-1.mp4", "hd-1.mp4", "long-0.mp4", "long-2.mp4"};
    double afterFirstMinute = 0;
    engine.SetFrameSink([](std::shared_ptr<const VideoFrame>) {});
    for (int change = 0; change < soakMinutes * 2; ++change) {
      engine.PlayFile(media + clips[change % 4]);
      Serve(std::chrono::seconds(30));
      if (change == 1) afterFirstMinute = ResidentMb();
    }
    engine.Stop();
    std::printf(
        "soak of %d minutes, a lesson change every 30 s: resident %.1f MB after the first minute, %.1f MB "
        "at the end (%+.1f MB)\n",
        soakMinutes, afterFirstMinute, ResidentMb(), ResidentMb() - afterFirstMinute);
  }
  return 0;
}
