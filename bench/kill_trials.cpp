// orvik-kill-trials: kills a program of the project with kill -9 at random
// moments while it writes, each trial many times, and counts what survives:
//   documents  `orvik-doc put` storing a ~5 MB document over an older one;
//   downloads  the client downloading a class's lessons from the demo school,
//              started again on the same folders after each kill;
//   settings   the client saving its settings (config.txt) again and again.
// The client runs on Qt's offscreen platform, driven through its automation
// channel (the end-to-end tests' harness).
//
//   orvik-kill-trials [--trials N] [--only documents|downloads|settings] [--bin FOLDER]
// --bin runs the programs copied into FOLDER (the build's bin folder copied
// whole) instead of the build's own.
#include "bench/kill_trials.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bench/bench_support.h"
#include "store/documents.h"
#include "tests/e2e/harness.h"

namespace kill_trials {

DelayedKill::DelayedKill(pid_t pid, double seconds)
    : thread_([this, pid, seconds] {
        const auto moment = Clock::now() + std::chrono::duration<double>(seconds);
        while (!cancelled_ && Clock::now() < moment) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (cancelled_) return;
        ::kill(pid, SIGKILL);
        fired_ = true;
      }) {}

DelayedKill::~DelayedKill() {
  cancelled_ = true;
  thread_.join();
}

Programs ProgramsIn(const std::string& folder) {
  if (folder.empty()) return {ORVIK_PLAYER, ORVIK_SCHOOL, ORVIK_DOC};
  return {folder + "/orvik-player", folder + "/orvik-school", folder + "/orvik-doc"};
}

double RandomMoment(std::mt19937& random, double limit) {
  return std::uniform_real_distribution<double>(0.0, limit)(random);
}

std::optional<Json::Value> DocumentOnDisk(const std::string& path) {
  const std::string bytes = e2e::ReadFile(path);
  Json::Value value;
  if (bytes.empty() || ParseDocumentText(ScrambleText(bytes), value)) return value;
  return std::nullopt;
}

int TemporariesOf(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  int count = 0;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    count += entry.path().filename().string().rfind(prefix, 0) == 0;
  }
  return count;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace kill_trials

int main(int argc, char** argv) {
  const int trials = IntOption(argc, argv, "--trials", 200);
  std::string only, bin;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--bin") == 0) bin = argv[i + 1];
  }
  if (trials <= 0 || !(only.empty() || only == "documents" || only == "downloads" || only == "settings")) {
    std::fprintf(stderr,
                 "usage: orvik-kill-trials [--trials N] [--only documents|downloads|settings] [--bin FOLDER]\n");
    return 2;
  }
  std::mt19937 random(20261215);
  const kill_trials::Programs programs = kill_trials::ProgramsIn(bin);
  if (only.empty() || only == "documents") kill_trials::RunDocumentTrials(trials, random, programs);
  if (only.empty() || only == "downloads") kill_trials::RunDownloadTrials(trials, random, programs);
  if (only.empty() || only == "settings") kill_trials::RunSettingsTrials(trials, random, programs);
  return 0;
}
