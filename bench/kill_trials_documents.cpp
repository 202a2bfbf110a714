// Document trials: `orvik-doc put FILE` killed while it stores a ~5 MB
// document over an older one, at a random moment between the appearance of
// its temporary and the put's usual end. After each kill the file must hold
// exactly the old or the new document, and the temporary a killed write
// leaves must be gone after the file's next read or write (the trials
// alternate them).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/kill_trials.h"
#include "store/documents.h"
#include "tests/e2e/harness.h"

namespace kill_trials {
namespace {

constexpr int kRecords = 13500;  // about 5 MB of styled JSON

// A finished-downloads list, its members varied by `edition`.
Json::Value LargeDocument(int edition) {
  Json::Value list(Json::arrayValue);
  for (int id = 0; id < kRecords; ++id) {
    const std::string text = std::to_string(edition * 1000000 + id);
    Json::Value record;
    for (const char* key : {"classid", "chapterid", "courseid", "teacherid"}) record[key] = text;
    record["coursename"] = "第" + text + "讲 资金时间价值的计算及应用";
    record["saveas"] = "/home/student/.local/share/playerQelouserfiles918/1001/" + text;
    record["url1"] = "http://127.0.0.1:8918/media/long-1.mp4";
    record["clarity"] = "1";
    list.append(record);
  }
  return list;
}

// `orvik-doc put` of `input` into `document`, started now.
std::vector<std::string> PutCommand(const std::string& doc, const std::string& document, const std::string& input) {
  // The shell only redirects the input; exec leaves orvik-doc in its place.
  return {"/bin/sh", "-c", "exec \"$0\" put \"$1\" < \"$2\"", doc, document, input};
}

// Waits until the put's temporary appears or the put ended; returns that moment.
Clock::time_point AfterTheWriteBegins(e2e::Process& put, const std::string& folder, const std::string& name) {
  while (put.Running() && TemporariesOf(folder, name) == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return Clock::now();
}

}  // namespace

void RunDocumentTrials(int trials, std::mt19937& random, const Programs& programs) {
  const auto start = Clock::now();
  e2e::Sandbox sandbox;
  const std::string name = "downloadedarr";
  const std::string document = sandbox.root() + name;
  const std::string input = sandbox.root() + "new.json";
  const std::string output = sandbox.root() + "doc.out";
  const Json::Value older = LargeDocument(1);
  const Json::Value newer = LargeDocument(2);
  std::ofstream(input, std::ios::binary) << StyledText(newer);
  const std::string newBytes = ScrambleText(StyledText(newer));
  StoreDocument(older, document);
  const std::string oldBytes = e2e::ReadFile(document);

  // Three whole puts, timed from the moment their temporary appears (the
  // write begins) to their end: the kills fall within that span after the
  // temporary appeared, whatever the time the put took to parse its input.
  std::vector<double> writes;
  for (int i = 0; i < 3; ++i) {
    e2e::Process put(PutCommand(programs.doc, document, input), {}, sandbox.root(), output);
    const auto begin = AfterTheWriteBegins(put, sandbox.root(), name);
    put.Wait();
    writes.push_back(SecondsSince(begin));
    StoreDocument(older, document);
  }
  std::sort(writes.begin(), writes.end());
  const double writing = writes[1];

  int partWay = 0, neither = 0, lost = 0, leftByKills = 0, litter = 0;
  for (int trial = 0; trial < trials; ++trial) {
    {
      e2e::Process put(PutCommand(programs.doc, document, input), {}, sandbox.root(), output);
      AfterTheWriteBegins(put, sandbox.root(), name);
      std::this_thread::sleep_for(std::chrono::duration<double>(RandomMoment(random, writing)));
      partWay += put.Running();
    }  // killed with SIGKILL if it still runs
    const std::string bytes = e2e::ReadFile(document);
    if (bytes.empty()) {
      ++lost;
    } else if (bytes != oldBytes && bytes != newBytes) {
      ++neither;
    }
    leftByKills += TemporariesOf(sandbox.root(), name);
    // The next access: a read or a write of the older document.
    if (trial % 2 == 0) {
      Json::Value read;
      ReadDocument(document, read);
    } else {
      StoreDocument(older, document);
    }
    litter += TemporariesOf(sandbox.root(), name);
    if (e2e::ReadFile(document) != oldBytes) StoreDocument(older, document);
  }
  std::printf(
      "documents: %d kills of orvik-doc put storing %.1f MB over an older document, at random moments of its "
      "write (%.0f ms from its temporary to its end); %d killed part way:\n"
      "  %d neither the old nor the new content (goal 0), %d lost (goal 0), %d temporaries left after the next read "
      "or write (goal 0); the kills left %d before it; %.0f s\n",
      trials, newBytes.size() / 1e6, writing * 1000, partWay, neither, lost, litter, leftByKills, SecondsSince(start));
  std::fflush(stdout);
}

}  // namespace kill_trials
