// Settings trials: the client, logged in, saves its settings again and again
// (the settings window opened, the default clarity switched, "guanbi", which
// writes config.txt) and is killed with SIGKILL at a random moment. Its
// config.txt must then hold exactly one of the documents it wrote: the one
// of the first save, or it with the other clarity.
#include <cstdio>
#include <string>

#include "bench/kill_trials.h"
#include "store/documents.h"
#include "tests/e2e/harness.h"

namespace kill_trials {
namespace {

constexpr const char* kMain = "Qelo网校";
constexpr double kSavingSeconds = 1.5;  // the kills fall within this much saving

constexpr const char* kOptions[] = {"option00", "option01"};  // the default clarity "2", "1"

// One save: the settings window opened, a clarity chosen, closed with "guanbi".
void Save(e2e::Player& player, const char* option) {
  player.Ask(std::string("click ") + kMain + " shezhi");
  player.Ask(std::string("click config ") + option);
  player.Ask("click config guanbi");
}

// Whether `bytes` are config.txt as the client writes `first`, with either clarity.
bool IsAWrittenConfig(const std::string& bytes, const Json::Value& first) {
  for (const char* clarity : {"1", "2"}) {
    Json::Value saved = first;
    saved["morenxiazaiqingxidu"] = clarity;
    if (bytes == ScrambleText(StyledText(saved))) return true;
  }
  return false;
}

}  // namespace

void RunSettingsTrials(int trials, std::mt19937& random, const Programs& programs) {
  const auto start = Clock::now();
  e2e::Sandbox sandbox;
  e2e::School school(sandbox, programs.school);
  const std::string config = sandbox.work() + "config.txt";
  int unreadable = 0, neither = 0, failedStarts = 0, saves = 0, insideWrites = 0;
  for (int trial = 0; trial < trials; ++trial) {
    Json::Value first;  // config.txt after the first save, which adds the settings' defaults
    {
      e2e::Player player(sandbox, school.base(), {}, programs.player);
      e2e::LogIn(player, "zhangsan", "qelo2024");
      Save(player, kOptions[0]);
      const std::optional<Json::Value> written = DocumentOnDisk(config);
      if (!player.IsVisible(kMain) || !written) {
        ++failedStarts;
        continue;
      }
      first = *written;
      const DelayedKill kill(player.process().pid(), RandomMoment(random, kSavingSeconds));
      for (int i = 1; !kill.fired(); ++i) {
        Save(player, kOptions[i % 2]);
        ++saves;
      }
    }
    insideWrites += TemporariesOf(sandbox.work(), "config.txt") > 0;
    const std::string bytes = e2e::ReadFile(config);
    if (!DocumentOnDisk(config)) {
      ++unreadable;
    } else if (!IsAWrittenConfig(bytes, first)) {
      ++neither;
    }
  }
  std::printf(
      "settings: %d kills of the client saving its settings (%.1f saves a trial; %d kills left a temporary, so "
      "landed inside a write; %d starts did not log in):\n"
      "  %d config.txt that do not read (goal 0), %d that are neither the old nor a new one (goal 0); %.0f s\n",
      trials, double(saves) / trials, insideWrites, failedStarts, unreadable, neither, SecondsSince(start));
  std::fflush(stdout);
}

}  // namespace kill_trials
