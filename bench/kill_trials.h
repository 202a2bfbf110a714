#pragma once
// The kill trials of orvik-kill-trials: a program of the project killed with
// SIGKILL at random moments while it writes, and what its files hold after.
// Each runs on the main thread and prints its counts.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <json/value.h>

namespace kill_trials {

using Clock = std::chrono::steady_clock;

// The programs the trials start: the build's own, or the copies in a folder
// (with the skins, images and school data beside them, as in the build's),
// which a build running meanwhile cannot replace under the trials.
struct Programs {
  std::string player, school, doc;
};
Programs ProgramsIn(const std::string& folder);  // the build's own for ""

// `orvik-doc put FILE` storing a large document over an older one.
void RunDocumentTrials(int trials, std::mt19937& random, const Programs& programs);
// The client downloading a class's lessons, restarted on the same folders.
void RunDownloadTrials(int trials, std::mt19937& random, const Programs& programs);
// The client saving its settings again and again.
void RunSettingsTrials(int trials, std::mt19937& random, const Programs& programs);

// Sends SIGKILL to the process `seconds` after it was made, unless it is
// destroyed first (then nothing is sent). Waiting for the end is the
// caller's part.
class DelayedKill {
 public:
  DelayedKill(pid_t pid, double seconds);
  ~DelayedKill();
  DelayedKill(const DelayedKill&) = delete;
  DelayedKill& operator=(const DelayedKill&) = delete;
  bool fired() const { return fired_; }

 private:
  std::atomic<bool> fired_{false};
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

// A random moment in [0, limit) seconds.
double RandomMoment(std::mt19937& random, double limit);

// A stored document as it lies on disk, read without changing anything
// beside it (the program's own read would also remove temporaries): null for
// a missing or empty file, nullopt when it does not read as a whole document.
std::optional<Json::Value> DocumentOnDisk(const std::string& path);

// How many temporaries of the store's writes of `name` lie in `folder`.
int TemporariesOf(const std::string& folder, const std::string& name);

double SecondsSince(Clock::time_point start);

}  // namespace kill_trials
