#include "ui/runtime/stall_monitor.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBeat = std::chrono::milliseconds(20);
constexpr auto kWatch = std::chrono::milliseconds(10);
// A gap between beats longer than the beat itself and this is a stall.
constexpr long long kStallMs = 100;
constexpr size_t kKeptStalls = 32;

std::atomic<long long> g_lastBeatNs{0};
std::atomic<const char*> g_windowClass{""};
std::atomic<unsigned> g_message{0};

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string ActivityText() {
  char text[160];
  std::snprintf(text, sizeof text, "%s: message 0x%x", g_windowClass.load(), g_message.load());
  return text;
}

class Monitor {
 public:
  Monitor() {
    g_lastBeatNs = NowNs();
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [] { g_lastBeatNs = NowNs(); });
    timer_.start(kBeat);
    watcher_ = std::thread([this] { Watch(); });
  }
  ~Monitor() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }

  std::vector<UiStall> Longest(size_t count) {
    std::lock_guard lock(mutex_);
    std::vector<UiStall> longest = stalls_;
    longest.resize(std::min(count, longest.size()));
    return longest;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    long long stalledSince = 0;
    std::string during;
    while (!wake_.wait_for(lock, kWatch, [this] { return ending_; })) {
      const long long beat = g_lastBeatNs.load();
      const long long gapMs = (NowNs() - beat) / 1'000'000 - kBeat.count();
      if (gapMs > kStallMs && stalledSince != beat) {
        stalledSince = beat;  // the stall began after this beat: say what ran then
        during = ActivityText();
      } else if (stalledSince != 0 && beat != stalledSince) {
        Record({(beat - stalledSince) / 1'000'000 - kBeat.count(), during});
        stalledSince = 0;
      }
    }
  }

  // Under mutex_.
  void Record(UiStall stall) {
    Log(LogLevel::kWarning, "ui", "UI thread stalled " + std::to_string(stall.ms) + " ms in " + stall.during);
    const auto at = std::find_if(stalls_.begin(), stalls_.end(), [&](const UiStall& s) { return s.ms < stall.ms; });
    stalls_.insert(at, std::move(stall));
    if (stalls_.size() > kKeptStalls) stalls_.pop_back();
  }

  QTimer timer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;          // under mutex_
  std::vector<UiStall> stalls_;  // under mutex_, longest first
  std::thread watcher_;
};

std::unique_ptr<Monitor> g_monitor;  // UI thread
std::mutex g_monitorLock;            // guards g_monitor for LongestUiStalls

}  // namespace

void StartStallMonitor() {
  const char* wanted = std::getenv("ORVIK_STALL_MONITOR");
  if (wanted == nullptr || std::string_view(wanted) != "1") return;
  std::lock_guard lock(g_monitorLock);
  if (!g_monitor) g_monitor = std::make_unique<Monitor>();
}

void StopStallMonitor() {
  std::lock_guard lock(g_monitorLock);
  g_monitor.reset();
}

bool StallMonitorRunning() {
  std::lock_guard lock(g_monitorLock);
  return g_monitor != nullptr;
}

void NoteUiActivity(const char* windowClass, unsigned message) {
  g_windowClass.store(windowClass, std::memory_order_relaxed);
  g_message.store(message, std::memory_order_relaxed);
}

std::vector<UiStall> LongestUiStalls(size_t count) {
  std::lock_guard lock(g_monitorLock);
  return g_monitor ? g_monitor->Longest(count) : std::vector<UiStall>();
}
