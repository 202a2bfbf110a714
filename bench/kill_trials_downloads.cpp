// Download trials: the client, on the demo school with its media slowed down,
// downloads the four lessons of a class (class 3011, first teacher) and is
// killed with SIGKILL at a random moment. The trials take turns with answers
// that are no lesson or cannot prove themselves (a 206 without a validator,
// half the video without a length, the school's JSON error as the video):
// none of those may ever be a finished lesson. The same folders are checked before
// the next start: every lesson the finished documents hold must be the
// school's bytes, and the unfinished pair must read. The next start logs in,
// after which no finished lesson may be left in the unfinished pair, and
// asks for the class's lessons again, which continues the paused ones; once
// none is left unfinished, the downloads are removed and start over.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bench/kill_trials.h"
#include "tests/e2e/harness.h"

namespace kill_trials {
namespace {

constexpr size_t kLessons = 4;  // class 3011's first teacher
// Slow enough that a kill lands in the middle of transfers and document
// writes; the first plan is the school's own answers, the others its wrong ones.
constexpr const char* kTrialFaults[] = {
    R"({"path": "/media/", "bandwidth": 250000})",
    R"({"path": "/media/", "bandwidth": 250000, "noValidators": true})",
    R"({"path": "/media/", "bandwidth": 250000, "noLength": true, "dropHalf": true})",
    R"({"path": "/media/", "bandwidth": 250000, "body": "{\"s\": 10002, \"msg\": \"未登录\"}"})",
};

// The lesson records (objects with "saveas") anywhere in a document.
void CollectRecords(const Json::Value& value, std::vector<Json::Value>& records) {
  if (value.isObject() && value.isMember("saveas")) {
    records.push_back(value);
  } else if (value.isObject() || value.isArray()) {
    for (const Json::Value& member : value) CollectRecords(member, records);
  }
}

// The file the school serves for the record's URL of its clarity.
std::string ServedFile(const Json::Value& record) {
  const std::string url = record.get("url" + record.get("clarity", "").asString(), "").asString();
  return url.empty() ? std::string() : ORVIK_SCHOOL_MEDIA + url.substr(url.rfind('/') + 1);
}

struct Figures {
  int checks = 0;
  int finishedDiffer = 0;        // lessons in the finished pair that are not the school's bytes
  int unfinishedUnreadable = 0;  // checks where the unfinished pair did not read
  int finishedUnreadable = 0;    // checks where the finished pair did not read
  int transferOpen = 0;          // kills that found a transfer under way
  int finishedAtKills = 0;       // lessons finished at the kills, summed
  int failedStarts = 0;          // starts that did not reach the class page
  int leftInBoth = 0;            // finished lessons still in the unfinished pair after the next login
};

// Checks the user's folder as a kill left it; true when no lesson is left unfinished.
bool CheckFolder(const std::string& folder, Figures& figures) {
  ++figures.checks;
  std::set<std::string> finished;
  bool finishedReads = true;
  for (const char* name : {"downloaded", "downloadedarr"}) {
    const std::optional<Json::Value> document = DocumentOnDisk(folder + name);
    finishedReads = finishedReads && document;
    std::vector<Json::Value> records;
    if (document) CollectRecords(*document, records);
    for (const Json::Value& record : records) {
      const std::string saveas = record["saveas"].asString();
      if (!finished.insert(saveas).second) continue;
      const std::string served = ServedFile(record);
      if (served.empty() || e2e::ReadFile(saveas) != e2e::ReadFile(served)) ++figures.finishedDiffer;
    }
  }
  figures.finishedUnreadable += !finishedReads;
  figures.finishedAtKills += static_cast<int>(finished.size());
  size_t unfinished = 0;
  bool unfinishedReads = true;
  for (const char* name : {"downloading", "downloadingarr"}) {
    const std::optional<Json::Value> document = DocumentOnDisk(folder + name);
    unfinishedReads = unfinishedReads && document;
    std::vector<Json::Value> records;
    if (document) CollectRecords(*document, records);
    unfinished = std::max(unfinished, records.size());
  }
  figures.unfinishedUnreadable += !unfinishedReads;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    if (entry.path().extension() == ".cfg") {
      ++figures.transferOpen;
      break;
    }
  }
  return unfinishedReads && unfinished == 0;
}

// Removes the finished downloads, so the next start downloads the class anew.
void RemoveDownloads(const std::string& folder) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("downloaded", 0) == 0 || (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))) {
      std::filesystem::remove(entry.path(), failure);
    }
  }
}

// The courseids of a document's lesson records.
std::set<std::string> CourseIds(const std::string& path) {
  std::vector<Json::Value> records;
  if (const auto document = DocumentOnDisk(path)) CollectRecords(*document, records);
  std::set<std::string> ids;
  for (const Json::Value& record : records) ids.insert(record["courseid"].asString());
  return ids;
}

// How many lessons both the finished and the unfinished array hold.
int LessonsInBothPairs(const std::string& folder) {
  const std::set<std::string> finished = CourseIds(folder + "downloadedarr");
  int both = 0;
  for (const std::string& id : CourseIds(folder + "downloadingarr")) both += finished.count(id) > 0;
  return both;
}

// Asks the logged-in client for every lesson of the class; false when it did
// not get that far.
bool DownloadTheClass(e2e::Player& player) {
  if (!e2e::WaitUntil([&] { return player.IsVisible("class0"); })) return false;
  player.Click("class0", "goBtn#0");
  if (!e2e::WaitUntil([&] { return !player.Control("class1", "check0").isMember("error"); })) return false;
  player.Click("class1", "quanxuan");
  player.Click("class1", "quedingxiazai");
  return true;
}

// Whether the folder's finished pair holds every lesson and nothing is unfinished.
bool AllFinished(const std::string& folder) {
  return CourseIds(folder + "downloadedarr").size() == kLessons && CourseIds(folder + "downloadingarr").empty();
}

}  // namespace

void RunDownloadTrials(int trials, std::mt19937& random, const Programs& programs) {
  const auto start = Clock::now();
  e2e::Sandbox sandbox;
  e2e::School school(sandbox, programs.school);
  school.SetFaults(kTrialFaults[0]);
  Figures figures;

  // One whole download of the class, timed: the kills fall within it.
  double typical = 0;
  std::string folder;
  {
    e2e::Player player(sandbox, school.base(), {}, programs.player);
    e2e::LogIn(player, "zhangsan", "qelo2024");
    if (!DownloadTheClass(player)) {
      std::printf("downloads: the client did not start a download; %s\n",
                  e2e::ReadFile(sandbox.playerOutput()).c_str());
      return;
    }
    const auto begin = Clock::now();
    e2e::WaitUntil([&] {
      folder = e2e::FindFileNamed(sandbox.home(), "downloadedarr");
      return !folder.empty() && AllFinished(folder.substr(0, folder.rfind('/') + 1));
    });
    typical = SecondsSince(begin);
    folder = folder.substr(0, folder.rfind('/') + 1);
  }
  RemoveDownloads(folder);

  for (int trial = 0; trial < trials; ++trial) {
    school.SetFaults(kTrialFaults[trial % std::size(kTrialFaults)]);
    {
      e2e::Player player(sandbox, school.base(), {}, programs.player);
      e2e::LogIn(player, "zhangsan", "qelo2024");
      figures.leftInBoth += LessonsInBothPairs(folder);
      if (!DownloadTheClass(player)) ++figures.failedStarts;
      std::this_thread::sleep_for(std::chrono::duration<double>(RandomMoment(random, typical)));
    }  // killed with SIGKILL
    if (CheckFolder(folder, figures)) RemoveDownloads(folder);
  }

  // A last start continues what is left at full speed; everything must then be the school's.
  school.SetFaults("{}");
  bool completed = false;
  {
    e2e::Player player(sandbox, school.base(), {}, programs.player);
    e2e::LogIn(player, "zhangsan", "qelo2024");
    completed = DownloadTheClass(player) && e2e::WaitUntil([&] { return AllFinished(folder); });
  }
  Figures last;
  CheckFolder(folder, last);
  std::printf(
      "downloads: %d kills of the client downloading %zu lessons (a whole download %.1f s; %d kills found a transfer "
      "under way, %.1f lessons finished on average, %d starts did not reach the class page; every %zuth trial on "
      "the school's own answers, the others on answers that are no lesson or cannot prove themselves):\n"
      "  %d finished lessons that differ from the school's bytes (goal 0), %d unfinished pairs that do not read "
      "(goal 0), %d finished pairs that do not read (goal 0), %d finished lessons still unfinished after the next "
      "login (goal 0);\n"
      "  after a last start: %s, %d finished lessons that differ; %.0f s\n",
      trials, kLessons, typical, figures.transferOpen, double(figures.finishedAtKills) / std::max(1, figures.checks),
      figures.failedStarts, std::size(kTrialFaults), figures.finishedDiffer, figures.unfinishedUnreadable,
      figures.finishedUnreadable, figures.leftInBoth, completed ? "every lesson finished" : "NOT every lesson finished",
      last.finishedDiffer, SecondsSince(start));
  std::fflush(stdout);
}

}  // namespace kill_trials
