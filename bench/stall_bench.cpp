// The UI thread's longest stalls during a student's session: the real client
// against orvik-school, driven through the automation channel, with the stall
// monitor on (ORVIK_STALL_MONITOR=1: every stall above 100 ms goes to the
// program log with the window message that began before it; here every one
// above 20 ms). The session:
// log in, open a class, download its first lesson, play the second while the
// school holds every course-detail request ("hang"), the next lesson, a
// clarity change, back to the class, play the downloaded lesson, the
// history, the downloads, the settings, log out. Prints the number of stalls
// above 20 ms and the longest five with what ran (goal: none above 50 ms on a
// quiet machine).
//
//   orvik-bench-stalls [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::Player;
using e2e::Sandbox;
using e2e::School;
using e2e::WaitUntil;

constexpr const char* kMain = "Qelo网校";
// The client logs every stall longer than this, so that the longest five show
// even when none reaches the monitor's usual 100 ms.
constexpr int kLoggedStallMs = 20;

Player* g_player = nullptr;  // for the report of a step that did not finish

// Waits for `done`, naming the step that never finished and the windows shown then.
void Expect(const char* step, const std::function<bool()>& done) {
  if (WaitUntil(done)) return;
  std::fprintf(stderr, "orvik-bench-stalls: the step \"%s\" did not finish; windows: %s\n", step,
               g_player->Ask("windows").toStyledString().c_str());
}

void PlaySession(School& school, Player& player) {
  e2e::LogIn(player, "zhangsan", "qelo2024");
  Expect("class list", [&] { return player.IsVisible("class0"); });
  player.Click("class0", "goBtn#0");
  Expect("class page", [&] { return e2e::ClassPageShown(player); });

  player.Click("class1", "downloadBtn");
  Expect("download notice", [&] { return player.IsVisible("querenxiazai"); });
  player.Click("querenxiazai", "guanbi");

  school.SetFaults(R"({"path":"/study/course/detail","hang":true})");
  player.Click("class1", "goBtn#1");
  Expect("video page", [&] { return player.Control("player", "stopbtn")["visible"].asBool(); });
  school.SetFaults("{}");  // the held playlist request is answered now
  Expect("next enabled", [&] { return player.Control("player", "nextbtn")["enabled"].asBool(); });
  player.Click("player", "nextbtn");
  Expect("next lesson", [&] { return player.Control("player", "stopbtn")["visible"].asBool(); });
  player.Click("player", "claritybtn");
  Expect("clarity popup", [&] { return player.IsVisible("playversion"); });
  player.Click("playversion", "btn3");
  Expect("other clarity", [&] { return player.Control("player", "stopbtn")["visible"].asBool(); });
  player.Click("player", "catalogbtn");
  Expect("back to the class", [&] { return e2e::ClassPageShown(player); });

  player.Click(kMain, "bendikechengbtn");
  Expect("downloads page", [&] { return player.IsVisible("downloadpanel"); });
  Expect("download finished", [&] { return !player.Control("downloadpanel", "gobtn").isMember("error"); });
  player.Click("downloadpanel", "gobtn");
  Expect("downloaded lesson", [&] { return player.Control("player", "stopbtn")["visible"].asBool(); });
  player.Click(kMain, "closebtn");
  Expect("video page closed", [&] { return !player.IsVisible("media"); });

  player.Click(kMain, "kanguobtn");
  Expect("history", [&] { return player.IsVisible("history"); });
  player.Click(kMain, "bendikechengbtn");
  Expect("downloads again", [&] { return player.IsVisible("downloadpanel"); });
  player.Click(kMain, "shezhi");
  Expect("settings", [&] { return player.IsVisible("config"); });
  player.Click("config", "guanbi");
  player.Click(kMain, "userquitbtn");
  Expect("logged out", [&] { return player.IsVisible("login"); });
}

struct Stall {
  long long ms = 0;
  std::string line;
};

// The stalls of the program log: "... UI thread stalled N ms in WHAT".
std::vector<Stall> LoggedStalls(const std::string& logFile) {
  std::vector<Stall> stalls;
  std::ifstream log(logFile);
  const std::string marker = "UI thread stalled ";
  for (std::string line; std::getline(log, line);) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    stalls.push_back({std::atoll(line.c_str() + at + marker.size()), line.substr(at)});
  }
  return stalls;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::vector<Stall> stalls;
  for (int round = 0; round < rounds; ++round) {
    Sandbox sandbox;
    School school(sandbox);
    {
      Player player(sandbox, school.base(), {{"ORVIK_STALL_MS", std::to_string(kLoggedStallMs)}});
      g_player = &player;
      PlaySession(school, player);
    }
    for (Stall& stall : LoggedStalls(sandbox.home() + ".local/state/orvik-player/orvik-player.log"))
      stalls.push_back(std::move(stall));
  }
  std::sort(stalls.begin(), stalls.end(), [](const Stall& a, const Stall& b) { return a.ms > b.ms; });
  std::printf("sessions: %d, UI-thread stalls above %d ms: %zu\n", rounds, kLoggedStallMs, stalls.size());
  for (size_t i = 0; i < std::min<size_t>(5, stalls.size()); ++i) std::printf("  %s\n", stalls[i].line.c_str());
  return 0;
}
