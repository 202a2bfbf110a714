// The download engine over a stand-in transfer component: how many transfers
// run, which task starts next, what a report changes, and that a start that
// was overtaken never leaves a transfer behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "download/download_engine.h"
#include "download/transfer/resume_records.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "store/download_store.h"
#include "tests/download/fake_transfers.h"
#include "tests/support/program_sandbox.h"

namespace {

class DownloadEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.SetUserFolder(Dir());
    // One slot is the default for these tests, so a second lesson queued within the limit has to
    // wait.
    session_.downloads.SetTaskLimit(1);
    SetClarity("1");
    engine_.SetViews(
        {[this](const Json::Value& record) { refreshed_.push_back(record["courseid"].asString()); },
         [this](const Json::Value& record, int percent) { progress_[record["courseid"].asString()] = percent; },
         [this](const Json::Value& record) { finished_.push_back(record["courseid"].asString()); },
         [this](const Json::Value& record, DownloadNote why) {
           failed_.emplace_back(record["courseid"].asString(), why);
         }});
  }
  void TearDown() override {
    fake_.Hold(false);  // a failed test leaves no start waiting for ever
    // Messages still queued are handled here, while the members they may refer to exist.
    UiRuntime::ProcessPendingMessages();
  }

  std::string Dir() const { return folder_.path().string() + "/"; }
  void SetClarity(const std::string& clarity) {
    std::lock_guard lock(session_.configLock);
    session_.configDoc["morenxiazaiqingxidu"] = clarity;
  }
  // Class 7 and chapter 40 are fixed, which is why State() and the tree lookups use those ids. The
  // sizes are strings, as in the stored documents.
  Json::Value Lesson(const std::string& courseid) const {
    Json::Value record(Json::objectValue);
    record["classid"] = "7";
    record["chapterid"] = "40";
    record["courseid"] = courseid;
    for (const char* key : {"url0", "url1", "url2"}) {
      record[key] = std::string("http://school/") + key + "/" + courseid;
    }
    record["saveas"] = Dir() + courseid;
    record["currentsize"] = "0";
    record["totalsize"] = "0";
    return record;
  }
  // Enters the lesson as the request flows do.
  void Queue(const std::string& courseid, bool respectLimit) {
    session_.downloads.AddDownloading(Lesson(courseid));
    // With respectLimit the lesson waits while the slots are taken; without it the lesson runs at
    // once and an older one gives way.
    engine_.EnqueueTask(Lesson(courseid), respectLimit);
  }
  int State(const std::string& courseid) { return session_.downloads.LessonDownloadState(courseid, "40", "7"); }
  // One digit per lesson, in the order of the ids: 1 paused, 2 waiting, 3 running, 4 finished.
  // "432" reads as lesson 1 finished, lesson 2 running and lesson 3 waiting.
  std::string States(std::initializer_list<const char*> courseids) {
    std::string states;
    for (const char* id : courseids) states += std::to_string(State(id));
    return states;
  }
  // Waits until every start worker that still counts has made its transfer
  // and every stop asked so far is done.
  void Settle() {
    // A failed ASSERT ends only this helper, not the test that called it.
    ASSERT_TRUE(PumpUntil([&] { return engine_.PendingStarts() == 0; }));
    engine_.AwaitWork();
  }
  std::string Running() { return Joined(session_.downloads.RunningLessons()); }
  std::string Waiting() { return Joined(session_.downloads.WaitingLessons()); }
  // Joins without a separator, which stays unambiguous only while the ids have one digit.
  static std::string Joined(const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) joined += id;
    return joined;
  }
  // Sends the report straight to the engine, under the handle of the transfer that writes the
  // lesson's file. TransferReport takes the total before the received bytes, the reverse of the
  // parameters here: Report("1", kTransferProgress, 40, 100) builds {100, 40, ...}.
  void Report(const std::string& courseid, TransferEvent type, std::int64_t received, std::int64_t total,
              TransferFailure failure = TransferFailure::kNone) {
    const TransferReport report{total, received, fake_.HandleOf(Dir() + courseid), failure};
    // A handle of 0 means that no transfer writes to this path, for instance because Settle() was
    // not called after queueing.
    ASSERT_NE(report.handle, 0u) << courseid << " has no transfer";
    engine_.OnTransferReport(type, report);
  }

  TempFolder folder_;
  AppSession session_;
  FakeTransfers fake_;
  DownloadEngine engine_{session_, fake_.Entries()};
  // Filled by the views set in SetUp. The vectors keep each call in order, while progress_ keeps
  // only the last percentage of a lesson.
  std::vector<std::string> refreshed_, finished_;
  std::vector<std::pair<std::string, DownloadNote>> failed_;
  std::map<std::string, int> progress_;
};

TEST_F(DownloadEngineTest, AFinishedTaskGivesItsSlotToTheFirstWaitingOne) {
  Queue("1", false);
  Queue("2", true);
  Queue("3", true);
  engine_.BalanceTasks();
  Settle();
  EXPECT_EQ(States({"1", "2", "3"}), "322");

  Report("1", kTransferProgress, 40, 100);
  EXPECT_EQ(progress_["1"], 40);
  Report("1", kTransferFinished, 100, 100);
  Settle();
  // Lesson 2 was queued before lesson 3, so it takes the freed slot.
  EXPECT_EQ(States({"1", "2", "3"}), "432");
  EXPECT_EQ(finished_, std::vector<std::string>{"1"});
  // The finished lesson keeps its file, clarity and sizes; it left the unfinished pair.
  const Json::Value leaf = session_.downloads.FinishedTree()["7"]["40"]["1"];
  EXPECT_EQ(leaf["saveas"], Dir() + "1");
  EXPECT_EQ(leaf["clarity"], "1");
  EXPECT_EQ(session_.downloads.FinishedRecords()[0]["totalsize"], "100");
  // Holds whether the lesson alone left the tree or its class's branch went with it; the inner
  // lookup runs only when the class is present.
  EXPECT_FALSE(session_.downloads.UnfinishedTree().isMember("7") &&
               session_.downloads.UnfinishedTree()["7"]["40"].isMember("1"));
  Json::Value onDisk;
  ReadDocument(folder_.File("downloadedarr"), onDisk);
  // Finishing also writes the document, so the file and the records in memory agree without a
  // separate save.
  EXPECT_EQ(onDisk, session_.downloads.FinishedRecords());
  EXPECT_EQ(fake_.Live().size(), 1u) << "only the task now running has a transfer";
}

// A finished report of 0 bytes pauses the lesson instead of entering it as finished. It still
// frees the slot, so lesson 2 runs: "13".
TEST_F(DownloadEngineTest, AnEmptyFileIsNoFinishedLesson) {
  Queue("1", false);
  Queue("2", true);
  engine_.BalanceTasks();
  Settle();
  Report("1", kTransferFinished, 0, 0);
  Settle();
  EXPECT_EQ(States({"1", "2"}), "13");
  EXPECT_TRUE(finished_.empty());
  EXPECT_EQ(session_.downloads.FinishedRecords().size(), 0u);
}

TEST_F(DownloadEngineTest, TheLimitMovesUpAndDownAtTheNextBalance) {
  for (const char* id : {"1", "2", "3", "4"}) Queue(id, true);
  engine_.BalanceTasks();
  Settle();
  session_.downloads.SetTaskLimit(4);
  // The limit of 4 leaves three slots free beside the running lesson, and one balance fills them
  // all.
  engine_.BalanceTasks();
  Settle();
  EXPECT_EQ(States({"1", "2", "3", "4"}), "3333");
  // Started in the order they were queued, the newest in front.
  EXPECT_EQ(Running(), "4321");
  EXPECT_EQ(fake_.Live().size(), 4u);

  session_.downloads.SetTaskLimit(1);
  engine_.BalanceTasks();
  // Nothing starts when the limit falls, so waiting for the stops is enough.
  engine_.AwaitWork();
  // The three started earliest wait again, each without its transfer.
  EXPECT_EQ(States({"1", "2", "3", "4"}), "2223");
  ASSERT_EQ(fake_.Live().size(), 1u);
  // Live() maps a handle to the path being written; the one transfer left is that of the lesson
  // started last.
  EXPECT_EQ(fake_.Live().begin()->second, Dir() + "4");
  EXPECT_EQ(Waiting(), "123");
}

TEST_F(DownloadEngineTest, ASingleLessonStartsAtOnceAndTheOldOneWaits) {
  Queue("1", true);
  engine_.BalanceTasks();
  // The only slot is taken by lesson 1, yet lesson 2 starts; the balance that follows keeps the
  // newcomer and leaves lesson 1 waiting.
  Queue("2", false);
  engine_.BalanceTasks();
  Settle();
  EXPECT_EQ(States({"1", "2"}), "23");
  // Already running or waiting: nothing changes.
  engine_.EnqueueTask(Lesson("1"), false);
  engine_.EnqueueTask(Lesson("2"), true);
  EXPECT_EQ(States({"1", "2"}), "23");
}

// Setting n fetches url n. The value 9 has no address of its own and falls to url2, but the
// finished record still keeps "9", the setting as it was.
TEST_F(DownloadEngineTest, TheClaritySettingChoosesTheUrlAndIsRecorded) {
  const struct {
    const char* setting;
    const char* url;
  } cases[] = {{"0", "http://school/url0/1"},
               {"1", "http://school/url1/1"},
               {"2", "http://school/url2/1"},
               {"9", "http://school/url2/1"}};
  for (const auto& c : cases) {
    SetClarity(c.setting);
    Queue("1", false);
    Settle();
    // Urls() gathers the addresses of all rounds, so the last one belongs to this round.
    EXPECT_EQ(fake_.Urls().back(), c.url) << c.setting;
    Report("1", kTransferFinished, 10, 10);
    EXPECT_EQ(session_.downloads.FinishedTree()["7"]["40"]["1"]["clarity"], c.setting);
    // Takes the finished lesson out again, so that the next round can download the same id.
    session_.downloads.RemoveDownloaded(Lesson("1"));
  }
}

TEST_F(DownloadEngineTest, ALessonWithoutTheDefaultClarityDownloadsTheBestItHas) {
  SetClarity("1");
  Json::Value lesson = Lesson("1");
  // Both url0 and url2 remain. The lesson takes url0, and the finished record holds "0", the
  // clarity fetched, not the setting "1".
  lesson["url1"] = "";
  session_.downloads.AddDownloading(lesson);
  engine_.EnqueueTask(lesson, false);
  Settle();
  EXPECT_EQ(fake_.Urls().back(), "http://school/url0/1");
  Report("1", kTransferFinished, 10, 10);
  EXPECT_EQ(session_.downloads.FinishedTree()["7"]["40"]["1"]["clarity"], "0");
}

TEST_F(DownloadEngineTest, ProgressBeyond32BitsKeepsEveryDigit) {
  Queue("1", false);
  Settle();
  // Both sizes are above 4,294,967,295, the largest unsigned 32-bit value. The percentage is
  // 5,000,000,000 of 10,000,000,000, so 50, and the stored strings must show the full numbers.
  Report("1", kTransferProgress, 5'000'000'000, 10'000'000'000);
  EXPECT_EQ(progress_["1"], 50);
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"]["1"]["currentsize"], "5000000000");
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"]["1"]["totalsize"], "10000000000");
  // Other report types change nothing.
  Report("1", static_cast<TransferEvent>(3), 1, 1);
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"]["1"]["currentsize"], "5000000000");
  EXPECT_EQ(State("1"), kTaskRunning);
}

TEST_F(DownloadEngineTest, AReportOfAStoppedTransferChangesNothing) {
  Queue("1", false);
  Settle();
  // The handle is taken while the transfer lives, because after the pause it could no longer be
  // looked up by path.
  const TransferReport late{100, 100, fake_.HandleOf(Dir() + "1")};
  engine_.PauseTask(Lesson("1"));
  // Claims a complete file, but for a transfer the engine has given up, so the lesson stays paused
  // and no view hears of an end.
  engine_.OnTransferReport(kTransferFinished, late);
  EXPECT_EQ(State("1"), kTaskPaused);
  EXPECT_TRUE(finished_.empty());
  // The transfer is destroyed in the background, so Live() is read only after that work is done.
  engine_.AwaitWork();
  EXPECT_TRUE(fake_.Live().empty());
}

TEST_F(DownloadEngineTest, ATransferThatCannotBeMadeOrFailsFreesItsSlot) {
  Json::Value broken = Lesson("1");
  broken["url1"] = "http://school/fail";
  session_.downloads.AddDownloading(broken);
  engine_.EnqueueTask(broken, true);
  Queue("2", true);
  Queue("3", true);
  engine_.BalanceTasks();
  // The lesson without a transfer is paused and the next one runs.
  ASSERT_TRUE(PumpUntil([&] { return State("2") == kTaskRunning; }));
  Settle();
  EXPECT_EQ(States({"1", "2", "3"}), "132");

  // A transfer that fails while running frees the slot too, so lesson 3 follows.
  Report("2", kTransferFailed, 10, 100);
  Settle();
  EXPECT_EQ(States({"1", "2", "3"}), "113");
  EXPECT_EQ(fake_.Live().size(), 1u);
}

TEST_F(DownloadEngineTest, AStartOvertakenByAPauseLeavesNoTransfer) {
  // While held, a start worker stays inside the making of its transfer, and Waiting() counts it.
  // This gives the test a fixed moment at which to overtake it.
  fake_.Hold(true);
  Queue("1", false);
  ASSERT_TRUE(PumpUntil([&] { return fake_.Waiting() == 1; }));
  // The pause must return while the worker is still held: the hold is lifted further down on this
  // same thread, so a pause that waited for the worker would never end.
  engine_.PauseTask(Lesson("1"));
  Queue("1", false);  // started again while the first start is still making its transfer
  fake_.Hold(false);
  Settle();
  // Both starts made a transfer, one after the other; the overtaken one destroyed its own.
  ASSERT_TRUE(PumpUntil([&] { return fake_.Created() == 2 && fake_.Live().size() == 1; }));
  // Two transfers were made but only one was started: the overtaken one was destroyed before it
  // ran.
  EXPECT_EQ(fake_.Started(), 1u);
  EXPECT_EQ(engine_.TransferCount(), 1u);

  // A logout overtakes a start the same way.
  fake_.Hold(true);
  Queue("2", false);
  ASSERT_TRUE(PumpUntil([&] { return fake_.Waiting() == 1; }));
  engine_.AbandonTasks();
  fake_.Hold(false);
  // The third transfer is made after the tasks were abandoned, so it is destroyed as well; lesson
  // 1's running transfer went with the abandoning.
  ASSERT_TRUE(PumpUntil([&] { return fake_.Created() == 3 && fake_.Live().empty(); }));
  EXPECT_EQ(fake_.Started(), 1u);
  EXPECT_EQ(States({"1", "2"}), "11");
}

TEST_F(DownloadEngineTest, DeletingALessonRemovesItsFileAndSideFiles) {
  Queue("52", false);
  Settle();
  for (const char* suffix : {"", ".dl.cfg", ".dl.ranges"})
    std::ofstream(folder_.File("52" + std::string(suffix))) << "x";
  std::ofstream(folder_.File("keep")) << "x";
  engine_.DeleteLessonFiles("52");
  // The files are removed in the background, so the disk is checked only after this wait.
  engine_.AwaitWork();
  EXPECT_TRUE(fake_.Live().empty()) << "the transfer stops before its file goes";
  for (const char* suffix : {"", ".dl.cfg", ".dl.ranges"}) {
    EXPECT_FALSE(std::filesystem::exists(folder_.File("52" + std::string(suffix)))) << suffix;
  }
  // Missing files are no error; a lesson id that is no number names no file.
  engine_.DeleteLessonFiles("52");
  engine_.DeleteLessonFiles("../keep");
  engine_.AwaitWork();
  EXPECT_TRUE(std::filesystem::exists(folder_.File("keep")));
}

TEST_F(DownloadEngineTest, SavingOnTheWayOutKeepsTheSizesOnDisk) {
  Queue("1", false);
  Queue("2", true);
  Settle();
  Report("1", kTransferProgress, 10, 1000);
  // The component has more on disk than its last report said.
  std::ofstream(folder_.File("1")) << std::string(600, 'v');
  std::ofstream(folder_.File("1.dl.cfg")) << FormatOrigin({"http://school/url1/1", "\"e\"", "", 1000});
  // The records say that bytes 0 to 600 of 1000 are there, while the last report said 10. A saved
  // size of "600" can therefore not come from the report.
  std::ofstream(folder_.File("1.dl.ranges")) << FormatRangesRecord({2, {{0, 600}}});
  engine_.StopAndSaveDownloads();
  engine_.AwaitWork();
  EXPECT_TRUE(fake_.Live().empty());
  Json::Value saved;
  ReadDocument(folder_.File("downloading"), saved);
  EXPECT_EQ(saved["7"]["40"]["1"]["currentsize"], "600");
  EXPECT_EQ(saved["7"]["40"]["1"]["totalsize"], "1000");
  // A lesson without resume records keeps what it had.
  EXPECT_EQ(saved["7"]["40"]["2"]["currentsize"], "0");
}

TEST_F(DownloadEngineTest, AStoppedDownloadSaysWhyUntilItIsStartedAgain) {
  struct Case {
    TransferFailure failure;
    DownloadNote note;
  };
  // The failures are run through one by one, each with the note it must leave.
  for (const Case& c : {Case{TransferFailure::kNetwork, DownloadNote::kNetworkLost},
                        Case{TransferFailure::kDiskFull, DownloadNote::kDiskFull},
                        Case{TransferFailure::kUnwritable, DownloadNote::kUnwritable},
                        Case{TransferFailure::kNoVideo, DownloadNote::kNoVideo},
                        Case{TransferFailure::kNotVideo, DownloadNote::kNotVideo},
                        Case{TransferFailure::kUnconfirmedLength, DownloadNote::kUnconfirmedLength}}) {
    Queue("1", false);
    Queue("2", true);
    Settle();
    // Drops the refreshes from queueing and starting, so the one found below was caused by the
    // failure.
    refreshed_.clear();
    Report("1", kTransferFailed, 10, 100, c.failure);
    Settle();
    EXPECT_EQ(States({"1", "2"}), "13") << "the slot goes to the waiting lesson";
    EXPECT_EQ(engine_.NoteOf("1"), c.note);
    EXPECT_NE(std::find(refreshed_.begin(), refreshed_.end(), "1"), refreshed_.end()) << "the row shows the note";
    ASSERT_FALSE(failed_.empty());
    EXPECT_EQ(failed_.back(), std::make_pair(std::string("1"), c.note)) << "the end is told beside the pages";
    // Lesson 2 holds the slot, so lesson 1 only waits here: the note goes as soon as the lesson is
    // queued, not when a transfer starts.
    engine_.EnqueueTask(Lesson("1"), true);
    EXPECT_EQ(engine_.NoteOf("1"), DownloadNote::kNone) << "started again, the note goes";
    // Takes both lessons out of the queue, so the next round can queue them afresh.
    engine_.AbandonTasks();
  }
}

TEST_F(DownloadEngineTest, TheViewsReadAndChangeTheStateWithoutWaitingForTheEngine) {
  // A row refresh reads the state and the note, as the pages do; a view may
  // also change the tasks. Neither waits for a lock the engine still holds.
  std::vector<std::string> seen;
  bool pauseOnFailure = true;
  // Replaces the fixture's views; only the row refresh is set. Each call is kept as
  // "id:state:note", read from the store and the engine inside the call itself.
  engine_.SetViews({[&](const Json::Value& record) {
                      const std::string id = record["courseid"].asString();
                      seen.push_back(id + ":" + std::to_string(session_.downloads.RecordDownloadState(record)) + ":" +
                                     std::to_string(static_cast<int>(engine_.NoteOf(id))));
                      if (id == "2" && pauseOnFailure && engine_.NoteOf("1") != DownloadNote::kNone) {
                        // Cleared before the pause, so that a refresh caused by the pause cannot
                        // pause again.
                        pauseOnFailure = false;
                        engine_.PauseTask(record);
                      }
                    },
                    {},
                    {},
                    {}});
  Queue("1", false);
  Queue("2", true);
  Settle();
  Report("1", kTransferFailed, 10, 100, TransferFailure::kDiskFull);
  Settle();
  // State 1 beside the disk note shows that both were already in place when the row was refreshed.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "1:1:" + std::to_string(static_cast<int>(DownloadNote::kDiskFull))),
            seen.end());
  EXPECT_EQ(States({"1", "2"}), "11") << "the view paused the lesson that got the slot";
  EXPECT_EQ(engine_.TransferCount(), 0u);
}

// Lesson 1 has a transfer that ends with 0 bytes, lesson 2 never gets one; both end paused with
// the same note.
TEST_F(DownloadEngineTest, ADownloadWithNothingToFetchSaysThereIsNoVideo) {
  // A school answer of no bytes, and a lesson without an address to fetch.
  Queue("1", false);
  Settle();
  Report("1", kTransferFinished, 0, 0);
  EXPECT_EQ(State("1"), kTaskPaused);
  EXPECT_EQ(engine_.NoteOf("1"), DownloadNote::kNoVideo);

  Json::Value lesson = Lesson("2");
  lesson["url1"] = "http://school/fail";
  session_.downloads.AddDownloading(lesson);
  engine_.EnqueueTask(lesson, false);
  Settle();
  EXPECT_EQ(State("2"), kTaskPaused);
  EXPECT_EQ(engine_.NoteOf("2"), DownloadNote::kNoVideo);
}

// The note outlives progress reports and leaves the task running, unlike the failure notes, which
// come with a pause. The end of the download clears it.
TEST_F(DownloadEngineTest, ADownloadThatStartsOverSaysSoUntilItEnds) {
  Queue("1", false);
  Settle();
  Report("1", kTransferStartedOver, 0, 0);
  EXPECT_EQ(State("1"), kTaskRunning);
  EXPECT_EQ(engine_.NoteOf("1"), DownloadNote::kStartingOver);
  Report("1", kTransferProgress, 10, 100);
  EXPECT_EQ(engine_.NoteOf("1"), DownloadNote::kStartingOver);
  Report("1", kTransferFinished, 100, 100);
  EXPECT_EQ(engine_.NoteOf("1"), DownloadNote::kNone);
}

}  // namespace
