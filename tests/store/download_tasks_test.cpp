// The download task query: a lesson's state from the download documents and
// task lists, and its progress.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/documents.h"
#include "store/download_store.h"
#include "tests/store/stored_downloads.h"

namespace {

using store_test::StoredDownloads;

// Checks what the store answers about one lesson: its state, its progress and its file.
// StoredDownloads hands the store a finished tree and, as an optional second argument, an
// unfinished one, while Queue adds running or waiting tasks. The queries combine these sources
// without changing them. Test data is written as JSON text and turned into values by Parse, which
// reports the text if it is malformed, so a typing error in a table does not pass for a damaged
// document.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(text, value)) << text;
  return value;
}

// Lesson 52 of chapter 400 of class 7.
const Json::Value kLessonDoc = Parse(R"({"7": {"400": {"52": {"courseid": "52"}}}})");
const char* const kTaskText = R"({"courseid": "52", "chapterid": "400", "classid": "7"})";

// The ids go from lesson to class, the reverse of the nesting in the documents.
int StateOf52(const DownloadStore& store) { return store.LessonDownloadState("52", "400", "7"); }

TEST(DownloadTasks, StateTakesTheFirstThatHolds) {
  const struct {
    bool downloaded, running, waiting, downloading;
    int state;
  } cases[] = {
      {false, false, false, false, kTaskNone},
      {false, false, false, true, kTaskPaused},
      {false, false, true, false, kTaskWaiting},
      {false, true, false, false, kTaskRunning},
      {true, false, false, false, kTaskDownloaded},
      // Precedence: downloaded, running, waiting, paused.
      {true, true, true, true, kTaskDownloaded},
      {true, false, false, true, kTaskDownloaded},
      {false, true, true, true, kTaskRunning},
      {false, false, true, true, kTaskWaiting},
  };
  for (const auto& c : cases) {
    // A null value stands for a document without lessons.
    StoredDownloads stored(c.downloaded ? kLessonDoc : Json::Value(), c.downloading ? kLessonDoc : Json::Value());
    DownloadStore& store = stored.store;
    // Another lesson's task beside the matching one, so the whole list is searched.
    if (c.running) {
      store.Queue(Parse(kTaskText), false);
      store.Queue(Parse(R"({"courseid": "53"})"), false);
    }
    if (c.waiting) {
      // The running lesson 52 keeps the only slot when there is one.
      store.SetTaskLimit(c.running ? 2 : 0);
      // Lesson 53 is queued first, so the search has to go past a task that does not match to
      // reach 52.
      store.Queue(Parse(R"({"courseid": "53"})"), true);
      store.Queue(Parse(kTaskText), true);
    }
    // A failure prints the four flags in order, for example 0011 for waiting and downloading.
    EXPECT_EQ(StateOf52(store), c.state) << c.downloaded << c.running << c.waiting << c.downloading;
  }
}

TEST(DownloadTasks, DocumentsMatchClassChapterAndLesson) {
  StoredDownloads stored(kLessonDoc, kLessonDoc);
  const DownloadStore& store = stored.store;
  // Both trees hold the lesson, and the finished one decides.
  EXPECT_EQ(store.LessonDownloadState("52", "400", "7"), kTaskDownloaded);
  EXPECT_EQ(store.LessonDownloadState("52", "401", "7"), kTaskNone);
  EXPECT_EQ(store.LessonDownloadState("52", "400", "8"), kTaskNone);
  // Ids must be equal as a whole: "5" does not find "52".
  EXPECT_EQ(store.LessonDownloadState("5", "400", "7"), kTaskNone);
  EXPECT_EQ(store.LessonDownloadState("", "", ""), kTaskNone);
}

TEST(DownloadTasks, TasksMatchByTheTextOfTheirCourseId) {
  // Tasks are matched by courseid alone, so a task of class 9 still counts for class 7. An empty
  // id must not match a task with a missing or null courseid, although JsonCpp turns null into
  // empty text. Tasks that are not objects simply do not match.
  const struct {
    const char* task;
    const char* courseid;
    bool matches;
  } cases[] = {
      {kTaskText, "52", true},
      {R"({"courseid": 52})", "52", true},  // a number counts as its text
      {R"({"courseid": "52", "classid": "9"})", "52", true},
      {R"({"courseid": "520"})", "52", false},
      {R"({"courseid": ["52"]})", "52", false},
      {R"({"classid": "52"})", "52", false},
      {R"({})", "", false},
      {R"({"courseid": null})", "", false},
      {R"(["52"])", "52", false},
      {"null", "", false},
      {R"("52")", "52", false},
  };
  for (const auto& c : cases) {
    DownloadStore store;
    store.Queue(Parse(c.task), false);
    EXPECT_EQ(store.LessonDownloadState(c.courseid, "400", "7"), c.matches ? kTaskRunning : kTaskNone) << c.task;
    // The running task has to go first, since running ranks above waiting and would hide the
    // second result.
    store.ClearQueues();
    // A limit of 0 leaves no free slot, so the same task now has to wait.
    store.SetTaskLimit(0);
    store.Queue(Parse(c.task), true);
    EXPECT_EQ(store.LessonDownloadState(c.courseid, "400", "7"), c.matches ? kTaskWaiting : kTaskNone) << c.task;
  }
}

TEST(DownloadTasks, DamagedDocumentsCountAsEmptyAndStayUnchanged) {
  // The texts go wrong at different depths, from the whole document down to the leaf. A leaf that
  // is null counts as no lesson at all.
  for (const char* text :
       {"null", R"([{"7": {"400": {"52": {}}}}])", R"("7")", "7", R"({"7": 5})", R"({"7": ["400"]})",
        R"({"7": {"400": null}})", R"({"7": {"400": ["52"]}})", R"({"7": {"400": {"52": null}}})", R"({"7": null})"}) {
    StoredDownloads stored(Parse(text), Parse(text));
    const DownloadStore& store = stored.store;
    EXPECT_EQ(StateOf52(store), kTaskNone) << text;
    EXPECT_EQ(store.DownloadPercent("52", "400", "7"), std::nullopt) << text;
    // The lookups add no member, not even to a null document.
    EXPECT_EQ(store.FinishedTree(), Parse(text)) << text;
    EXPECT_EQ(store.UnfinishedTree(), Parse(text)) << text;
  }
}

TEST(DownloadTasks, Percent) {
  // The percentage is rounded down and kept within 0 to 100: 2 of 3 gives 66, 150 of 100 gives
  // 100, and 5 of -100 would be -5 and gives 0. Both sizes must be text that is entirely a decimal
  // 64-bit integer, so a leading space, a plus sign, an exponent or a JSON number gives no result.
  // Neither does a total of 0, which cannot be divided by.
  const struct {
    const char* entry;
    std::optional<int> percent;
  } cases[] = {
      {R"({"currentsize": "30", "totalsize": "100"})", 30},
      {R"({"currentsize": "1", "totalsize": "3"})", 33},
      {R"({"currentsize": "2", "totalsize": "3"})", 66},
      {R"({"currentsize": "0", "totalsize": "100"})", 0},
      {R"({"currentsize": "100", "totalsize": "100"})", 100},
      {R"({"currentsize": "150", "totalsize": "100"})", 100},
      {R"({"currentsize": "-5", "totalsize": "100"})", 0},
      {R"({"currentsize": "5", "totalsize": "-100"})", 0},
      // Sizes whose product with 100 leaves 64 bits.
      {R"({"currentsize": "9000000000000000000", "totalsize": "9223372036854775807"})", 97},
      {R"({"currentsize": "9223372036854775807", "totalsize": "9223372036854775807"})", 100},
      {R"({"currentsize": "-9223372036854775808", "totalsize": "-1"})", 100},
      {R"({"currentsize": "5", "totalsize": "0"})", std::nullopt},
      {R"({"currentsize": "5", "totalsize": "9223372036854775808"})", std::nullopt},
      {R"({"currentsize": "abc", "totalsize": "100"})", std::nullopt},
      {R"({"currentsize": "12x", "totalsize": "100"})", std::nullopt},
      {R"({"currentsize": " 5", "totalsize": "100"})", std::nullopt},
      {R"({"currentsize": "+5", "totalsize": "100"})", std::nullopt},
      {R"({"currentsize": "", "totalsize": "100"})", std::nullopt},
      {R"({"currentsize": "5", "totalsize": "1e3"})", std::nullopt},
      {R"({"currentsize": 30, "totalsize": 100})", std::nullopt},
      {R"({"currentsize": "30"})", std::nullopt},
      {R"(["30", "100"])", std::nullopt},
      {R"("30")", std::nullopt},
  };
  for (const auto& c : cases) {
    // The prefix opens three objects, and the three braces at the end close them around the entry.
    StoredDownloads stored(Json::Value(), Parse(std::string(R"({"7": {"400": {"52": )") + c.entry + "}}}"));
    EXPECT_EQ(stored.store.DownloadPercent("52", "400", "7"), c.percent) << c.entry;
    // The sizes belong to chapter 400, so chapter 401 has no progress whatever the entry holds.
    EXPECT_EQ(stored.store.DownloadPercent("52", "401", "7"), std::nullopt) << c.entry;
  }
}

TEST(DownloadTasks, PercentComesFromTheDownloadingDocumentOnly) {
  // With one argument this is the finished tree. It and the running task both carry sizes that
  // would give 30, and neither may be used.
  StoredDownloads stored(Parse(R"({"7": {"400": {"52": {"currentsize": "30", "totalsize": "100"}}}})"));
  stored.store.Queue(Parse(R"({"courseid": "52", "currentsize": "30", "totalsize": "100"})"), false);
  EXPECT_EQ(stored.store.DownloadPercent("52", "400", "7"), std::nullopt);
}

TEST(DownloadTasks, ADownloadedLessonPlaysFromItsFile) {
  // A path is returned only for a saveas that is text and not empty. The number 52 is not
  // converted here, unlike a numeric courseid in a task.
  const struct {
    const char* downloaded;
    std::optional<std::string> file;
  } cases[] = {
      {R"({"7": {"400": {"52": {"saveas": "/data/10231/52"}}}})", "/data/10231/52"},
      {R"({"7": {"400": {"52": {"saveas": ""}}}})", std::nullopt},    // names no file
      {R"({"7": {"400": {"52": {"saveas": 52}}}})", std::nullopt},    // no text
      {R"({"7": {"401": {"52": {"saveas": "/x"}}}})", std::nullopt},  // another chapter
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    StoredDownloads stored(Parse(c.downloaded));
    // Having no file is reported as nullopt and not as an empty path, so a caller can tell it from
    // a name.
    EXPECT_EQ(stored.store.DownloadedFile("52", "400", "7"), c.file) << c.downloaded;
  }
}

}  // namespace
