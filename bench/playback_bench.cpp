// Playback figures of the client (PlayerEngine and the UI thread's loop),
// each beside a minimal program that uses libVLC alone with the same picture
// callbacks (RV32 into a buffer at the video's size), in the same run:
//   - CPU and resident memory while the 720p clip plays, and idle after the
//     player stopped against before the first play. libVLC alone plays in a
//     child process of its own, before the client starts, so that neither
//     counts the other's memory; each figure comes from its process's first
//     play;
//   - time from PlayFile to the first picture on the UI thread, against the
//     minimal program's first display callback (median of several plays,
//     taken in turns in this process), and the same for a lesson switch:
//     from playing a file while another plays (its player stopped and
//     released first) to its first picture;
//   - with `--soak-minutes N` (N >= 2), N minutes of lessons changing every
//     30 s: the peak resident memory in the first minute against after it,
//     and idle before the soak against after it stopped.
// Both make the process's libVLC instance before their first play, as the
// video window does when the main window is made. Resident memory is split
// into file-backed pages (code of the libraries and of libVLC's plug-ins,
// loaded at the first play and kept with the instance) and anonymous ones
// (heap, pictures, stacks, and the pages of those libraries they write).
//
//   orvik-bench-playback [--seconds N] [--soak-minutes N]   (run from the build's bin/)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/memory_policy.h"
#include "player/player_engine.h"
#include "player/vlc_handles.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a stopped player is given before the idle figure.
constexpr std::chrono::seconds kSettle{2};
// Both sides look for their first picture this often, in this many plays each.
constexpr std::chrono::microseconds kPoll{200};
constexpr int kFirstPicturePlays = 9;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Resident {
  double totalMb = 0;
  double fileMb = 0;  // file-backed and shared memory
  double anonMb = 0;
};

Resident ReadResident() {
  Resident resident;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    const double mb = std::atof(line.c_str() + line.find(':') + 1) / 1024.0;
    if (line.rfind("VmRSS:", 0) == 0) resident.totalMb = mb;
    if (line.rfind("RssAnon:", 0) == 0) resident.anonMb = mb;
    if (line.rfind("RssFile:", 0) == 0 || line.rfind("RssShmem:", 0) == 0) resident.fileMb += mb;
  }
  return resident;
}

const Resident& Larger(const Resident& a, const Resident& b) { return b.totalMb > a.totalMb ? b : a; }

// One side's 720p play, from its process's first play.
struct PlayFigures {
  Resident before;   // idle, before the first play
  Resident playing;  // the largest of a figure each second while it played
  Resident after;    // idle, after the player stopped
  double cpuSeconds = 0;
  int pictures = 0;
};

// Runs the UI thread's loop for `duration` as the program's loop runs:
// asleep until something is posted.
void Serve(std::chrono::milliseconds duration) {
  std::thread timer([duration] {
    std::this_thread::sleep_for(duration);
    PostQuitMessage(0);
  });
  UiRuntime::RunMessageLoop();
  timer.join();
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
  int Pictures() const { return pictures_.load(); }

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
  static void Display(void* opaque, void*) { static_cast<MinimalPlayer*>(opaque)->pictures_.fetch_add(1); }

  libvlc_media_player_t* player_ = nullptr;
  std::vector<unsigned char> buffer_;
  std::atomic<int> pictures_{0};
};

PlayFigures PlayAlone(const std::string& path, int seconds) {
  PlayFigures figures;
  SharedVlcInstance();
  figures.before = ReadResident();
  {
    const double cpu = CpuSeconds();
    MinimalPlayer player(path);
    for (int second = 0; second < seconds; ++second) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      figures.playing = Larger(figures.playing, ReadResident());
    }
    figures.cpuSeconds = CpuSeconds() - cpu;
    figures.pictures = player.Pictures();
  }
  std::this_thread::sleep_for(kSettle);
  figures.after = ReadResident();
  return figures;
}

// Plays libVLC alone in a child process and waits for its figures. Called
// before this process starts any thread, so the child may use libVLC.
std::optional<PlayFigures> PlayAloneInChild(const std::string& path, int seconds) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const PlayFigures figures = PlayAlone(path, seconds);
    _exit(write(fds[1], &figures, sizeof figures) == sizeof figures ? 0 : 1);
  }
  close(fds[1]);
  PlayFigures figures;
  // One write below the pipe's atomic size arrives whole.
  const bool received = child > 0 && read(fds[0], &figures, sizeof figures) == sizeof figures;
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  if (!received) return std::nullopt;
  return figures;
}

// The sink keeps the newest frame, as the video control keeps the one it shows.
PlayFigures PlayClient(PlayerEngine& engine, const std::string& path, int seconds) {
  PlayFigures figures;
  figures.before = ReadResident();
  std::shared_ptr<const VideoFrame> shown;
  engine.SetFrameSink([&](std::shared_ptr<const VideoFrame> frame) {
    shown = std::move(frame);
    ++figures.pictures;
  });
  const double cpu = CpuSeconds();
  engine.PlayFile(path);
  for (int second = 0; second < seconds; ++second) {
    Serve(std::chrono::seconds(1));
    figures.playing = Larger(figures.playing, ReadResident());
  }
  figures.cpuSeconds = CpuSeconds() - cpu;
  engine.Stop();
  engine.SetFrameSink(nullptr);
  shown.reset();
  Serve(kSettle);
  figures.after = ReadResident();
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double EngineFirstPictureMs(PlayerEngine& engine, const std::string& path) {
  bool pictured = false;
  engine.SetFrameSink([&](std::shared_ptr<const VideoFrame>) { pictured = true; });
  const auto start = Clock::now();
  engine.PlayFile(path);
  while (!pictured && Clock::now() - start < std::chrono::seconds(10)) {
    UiRuntime::ProcessPendingMessages();
    std::this_thread::sleep_for(kPoll);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  engine.Stop();
  engine.SetFrameSink(nullptr);
  return ms;
}

// A lesson switch: `from` plays until its first picture, then the time from
// playing `to` (which stops and releases the player of `from` first) to its
// first picture.
double EngineSwitchPictureMs(PlayerEngine& engine, const std::string& from, const std::string& to) {
  bool pictured = false;
  engine.SetFrameSink([&](std::shared_ptr<const VideoFrame>) { pictured = true; });
  const auto waitForPicture = [&](Clock::time_point start) {
    while (!pictured && Clock::now() - start < std::chrono::seconds(10)) {
      UiRuntime::ProcessPendingMessages();
      std::this_thread::sleep_for(kPoll);
    }
  };
  engine.PlayFile(from);
  waitForPicture(Clock::now());
  pictured = false;
  const auto start = Clock::now();
  engine.PlayFile(to);
  waitForPicture(start);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  engine.Stop();
  engine.SetFrameSink(nullptr);
  return ms;
}

double MinimalFirstPictureMs(const std::string& path) {
  const auto start = Clock::now();
  MinimalPlayer player(path);
  while (player.Pictures() == 0 && Clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(kPoll);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Describe(const Resident& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f MB (file-backed %.1f, anonymous %.1f)", r.totalMb, r.fileMb, r.anonMb);
  return text;
}

std::string DescribeGrowth(const Resident& from, const Resident& to) {
  char text[128];
  std::snprintf(text, sizeof text, "%.1f -> %.1f MB (%+.1f: file-backed %+.1f, anonymous %+.1f)", from.totalMb,
                to.totalMb, to.totalMb - from.totalMb, to.fileMb - from.fileMb, to.anonMb - from.anonMb);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  BoundMallocArenas();  // as the program does
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ORVIK_QUIET_AUDIO", "1", 0);
  int seconds = 20;
  int soakMinutes = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--soak-minutes") == 0) soakMinutes = std::max(2, std::atoi(argv[i + 1]));
  }
  const std::string media = ORVIK_MEDIA_DIR;
  const std::string clip = media + "long-1.mp4";
  const std::string hd = media + "hd-1.mp4";

  const std::optional<PlayFigures> alone = PlayAloneInChild(hd, seconds);
  if (!alone) {
    std::fprintf(stderr, "libVLC alone gave no figures\n");
    return 1;
  }

  UiRuntime runtime(argc, argv);
  SharedVlcInstance();  // made with the video window, before any lesson plays
  PlayerEngine engine;
  const PlayFigures client = PlayClient(engine, hd, seconds);
  std::printf("720p for %d s: client %d pictures on the UI thread (%.1f a second), libVLC alone %d (%.1f a second)\n",
              seconds, client.pictures, client.pictures / static_cast<double>(seconds), alone->pictures,
              alone->pictures / static_cast<double>(seconds));
  std::printf("CPU while playing 720p: client %.2f s, libVLC alone %.2f s, ratio %.2f\n", client.cpuSeconds,
              alone->cpuSeconds, client.cpuSeconds / alone->cpuSeconds);
  std::printf("resident memory playing 720p, peak: client %s; libVLC alone %s\n", Describe(client.playing).c_str(),
              Describe(alone->playing).c_str());
  std::printf("idle, before the first play -> after it stopped: client %s; libVLC alone %s\n",
              DescribeGrowth(client.before, client.after).c_str(), DescribeGrowth(alone->before, alone->after).c_str());

  std::vector<double> engineMs, minimalMs;
  for (int i = 0; i < kFirstPicturePlays; ++i) {
    minimalMs.push_back(MinimalFirstPictureMs(clip));
    engineMs.push_back(EngineFirstPictureMs(engine, clip));
  }
  std::printf("first picture: client %.1f ms, libVLC alone %.1f ms, ratio %.2f\n", Median(engineMs), Median(minimalMs),
              Median(engineMs) / Median(minimalMs));
  // A lesson switch (next lesson, clarity change) against libVLC alone opening the same file.
  const std::string otherClip = media + "long-2.mp4";
  std::vector<double> switchMs, aloneMs;
  for (int i = 0; i < kFirstPicturePlays; ++i) {
    aloneMs.push_back(MinimalFirstPictureMs(clip));
    switchMs.push_back(EngineSwitchPictureMs(engine, otherClip, clip));
  }
  std::printf("lesson switch to the first picture: client %.1f ms, libVLC alone %.1f ms, ratio %.2f\n",
              Median(switchMs), Median(aloneMs), Median(switchMs) / Median(aloneMs));

  if (soakMinutes > 0) {
    const Resident idleBefore = ReadResident();
    const char* clips[] = {"long-1.mp4", "hd-1.mp4", "long-0.mp4", "long-2.mp4"};
    Resident firstMinute, later;  // the largest figures, one a second
    std::shared_ptr<const VideoFrame> shown;
    engine.SetFrameSink([&](std::shared_ptr<const VideoFrame> frame) { shown = std::move(frame); });
    for (int change = 0; change < soakMinutes * 2; ++change) {
      engine.PlayFile(media + clips[change % 4]);
      Resident& peak = change < 2 ? firstMinute : later;
      for (int second = 0; second < 30; ++second) {
        Serve(std::chrono::seconds(1));
        peak = Larger(peak, ReadResident());
      }
    }
    engine.Stop();
    engine.SetFrameSink(nullptr);
    shown.reset();
    Serve(kSettle);
    std::printf(
        "soak of %d minutes, a lesson change every 30 s (the first minute plays the 640x360 and 720p ones): "
        "peak in the first minute -> after it %s; idle before -> after it %s\n",
        soakMinutes, DescribeGrowth(firstMinute, later).c_str(), DescribeGrowth(idleBefore, ReadResident()).c_str());
  }
  return 0;
}
