// Queueing the checked lessons of a class page: 300 lessons put in download in
// one request while 1,000 finished lessons are stored. Each lesson is entered
// in the unfinished documents (both files written, flushed and renamed once
// for the whole request), queued
// behind the one running transfer, and its row shows its state once the UI
// thread has applied the engine's views. The transfers are stand-ins: only
// the program's own work is measured. Files go to a folder in the working
// directory, so the disk under the build is measured.
//
//   orvik-bench-download-queue [--lessons N] [--finished N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "download/download_engine.h"
#include "store/app_session.h"
#include "store/download_store.h"
#include "ui/runtime/ui_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

Json::Value Lesson(int i, const std::string& folder) {
  const std::string id = std::to_string(100000 + i);
  Json::Value record(Json::objectValue);
  record["classid"] = std::to_string(700 + i / 1000);
  record["teacherid"] = "31";
  record["chapterid"] = std::to_string(9000 + i / 20);
  record["courseid"] = id;
  for (const char* url : {"url0", "url1", "url2"}) {
    record[url] = "http://media.example.test/lesson/" + id + "/" + url + ".mp4";
  }
  record["saveas"] = folder + id;
  record["classname"] = "2024年一级建造师全程班";
  record["chaptername"] = "第" + std::to_string(i / 20 + 1) + "章 建设工程经济";
  record["coursename"] = "第" + std::to_string(i + 1) + "讲 资金时间价值的计算及应用";
  record["orders"] = std::to_string(i % 20 + 1);
  record["clarity"] = "1";
  record["currentsize"] = record["totalsize"] = "0";
  record["downtf"] = "1";
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  const int lessons = IntOption(argc, argv, "--lessons", 300);
  const int finishedCount = IntOption(argc, argv, "--finished", 1000);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UiRuntime runtime(argc, argv);
  const std::filesystem::path folder = std::filesystem::absolute("download-queue-bench");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  AppSession session;
  const std::string userFolder = folder.string() + "/";
  session.downloads.SetTaskLimit(1);
  // Entered before the folder is known: nothing is written for them.
  for (int i = 0; i < finishedCount; ++i) session.downloads.AddDownloaded(Lesson(i, userFolder));
  session.SetUserFolder(userFolder);
  TransferHandle next = 0;
  DownloadEngine engine(session, {[&next](const std::string&, const std::string&, TransferReporter) { return ++next; },
                                  [](TransferHandle) {}, [](TransferHandle* handle) { *handle = 0; }});
  int shown = 0;
  engine.SetViews({[&](const Json::Value& record) {
                     // What a row refresh reads.
                     session.downloads.LessonDownloadState(
                         record["courseid"].asString(), record["chapterid"].asString(), record["classid"].asString());
                     ++shown;
                   },
                   {},
                   {}});

  const auto start = Clock::now();
  {
    // As the request of the checked lessons does: one write of the pair for all of them.
    const DownloadStore::WriteBatch batch(session.downloads);
    for (int i = 0; i < lessons; ++i) {
      const Json::Value record = Lesson(finishedCount + i, session.userFolder);
      session.downloads.AddDownloading(record);
      engine.EnqueueTask(record, true);
    }
    engine.BalanceTasks();
  }
  while (shown < lessons) UiRuntime::ProcessPendingMessages();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf(
      "queueing %d checked lessons with %d finished stored: %.3f s until every row shows its state "
      "(goal <= 1 s), %.2f ms per lesson\n",
      lessons, finishedCount, seconds, seconds * 1000 / lessons);
  engine.AbandonTasks();
  std::filesystem::remove_all(folder);
  return 0;
}
