/*
 * Times the gaps between runs of the UI thread's event loop and logs a long one once it is over. A
 * timer on the UI thread stamps the time, and a watcher thread compares the stamp with the clock.
 * The stamp and the message left by NoteUiActivity are atomics, so a blocked UI thread cannot hold
 * the watcher up. The monitor exists only between StartStallMonitor and StopStallMonitor.
 */
#include "ui/runtime/stall_monitor.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBeat = std::chrono::milliseconds(20);
constexpr auto kWatch = std::chrono::milliseconds(10);
// A gap between beats longer than the beat itself and this is a stall
// (ORVIK_STALL_MS changes it, for a benchmark that wants the shorter ones too).
constexpr long long kStallMs = 100;

std::atomic<long long> g_lastBeatNs{0};
// Only the pointer is stored, so the text must stay valid for as long as the watcher may format
// it.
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
  explicit Monitor(long long stallMs) : stallMs_(stallMs) {
    // Stamped before the watcher starts: a stamp of 0 would read as a huge gap.
    g_lastBeatNs = NowNs();
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [] { g_lastBeatNs = NowNs(); });
    timer_.start(kBeat);
    watcher_ = std::thread([this] { Watch(); });
  }
  ~Monitor() {
    {
      // Set under the mutex, so the change cannot fall between the watcher's test of ending_ and
      // its sleep, which would lose the wake-up.
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    long long stalledSince = 0;
    std::string during;
    while (!wake_.wait_for(lock, kWatch, [this] { return ending_; })) {
      const long long beat = g_lastBeatNs.load();
      // The normal 20 ms between beats is taken off: 130 ms after the last beat the gap is 110,
      // over the default 100.
      const long long gapMs = (NowNs() - beat) / 1'000'000 - kBeat.count();
      if (gapMs > stallMs_ && stalledSince != beat) {
        stalledSince = beat;  // the stall began after this beat: say what ran then
        during = ActivityText();
      } else if (stalledSince != 0 && beat != stalledSince) {
        // Reached only when a new beat has come, so the full length is known: beats at 1000 and
        // 1250 ms give 230.
        const long long ms = (beat - stalledSince) / 1'000'000 - kBeat.count();
        Log(LogLevel::kWarning, "ui", "UI thread stalled " + std::to_string(ms) + " ms in " + during);
        stalledSince = 0;
      }
    }
  }

  const long long stallMs_;
  QTimer timer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;  // under mutex_
  std::thread watcher_;
};

std::unique_ptr<Monitor> g_monitor;  // UI thread

}  // namespace

void StartStallMonitor() {
  const char* wanted = std::getenv("ORVIK_STALL_MONITOR");
  if (wanted == nullptr || std::string_view(wanted) != "1") return;
  const char* stallMs = std::getenv("ORVIK_STALL_MS");
  // Text that atoll reads as 0 or less, such as "abc" or "-5", leaves the default.
  const long long threshold = stallMs != nullptr && std::atoll(stallMs) > 0 ? std::atoll(stallMs) : kStallMs;
  if (!g_monitor) g_monitor = std::make_unique<Monitor>(threshold);
}

void StopStallMonitor() { g_monitor.reset(); }

void NoteUiActivity(const char* windowClass, unsigned message) {
  g_windowClass.store(windowClass, std::memory_order_relaxed);
  g_message.store(message, std::memory_order_relaxed);
}
