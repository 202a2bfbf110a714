// Stored documents: scrambling, round trips, missing and damaged files,
// writes that fail half way and how a failed write is reported.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/documents.h"
#include "store/encoding.h"
#include "tests/store/temp_folder.h"

namespace {

// Exercises reading and writing of stored documents on real files in a TempFolder, from plain
// round trips to damaged input and failing writes. LessonRecord supplies records with Chinese
// text, quotes and backslashes, so escaping is tested along the way. FailureWatch collects the
// calls of the write failure handler, and FileSizeLimit makes a write stop partway. Both change
// state of the whole process and undo it in their destructors, so they are kept in the narrowest
// scope a test needs.
Json::Value LessonRecord(int id) {
  Json::Value record;
  const std::string text = std::to_string(id);
  for (const char* key : {"classid", "chapterid", "courseid", "teacherid", "orders"}) record[key] = text;
  record["coursename"] = "第" + text + "讲 \"引号\" \\ 反斜杠";
  record["saveas"] = "/data/1001/" + text;
  record["currentsize"] = "0";
  return record;
}

bool IsJson(const std::string& text) {
  Json::Value ignored;
  return ParseDocumentText(text, ignored);
}

// Installs a write failure handler while it lives and records the thread of
// every call.
class FailureWatch {
 public:
  // The handler holds a pointer to this object, so the destructor has to remove it before the
  // members go. The lock is needed because a failed write calls the handler on whichever thread
  // was writing.
  FailureWatch() {
    SetWriteFailureHandler([this] {
      std::lock_guard lock(mutex_);
      threads_.push_back(std::this_thread::get_id());
    });
  }
  // Installs an empty handler instead of the previous one, so watches cannot be nested.
  ~FailureWatch() { SetWriteFailureHandler({}); }
  std::vector<std::thread::id> Calls() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

TEST(ScrambleText, NoJsonCharacterBecomesZeroAndHighBytesStay) {
  std::string json = "\t\n\r";
  // With tab, line feed and carriage return this makes 96 + 3 = 99 characters. Each must change,
  // stay below 0x80 and not become zero.
  for (int c = 0x20; c < 0x80; ++c) json += static_cast<char>(c);
  const std::string scrambled = ScrambleText(json);
  ASSERT_EQ(scrambled.size(), json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    EXPECT_NE(scrambled[i], '\0') << "character " << int(json[i]);
    EXPECT_NE(scrambled[i], json[i]) << "character " << int(json[i]);
    EXPECT_LT(static_cast<unsigned char>(scrambled[i]), 0x80);
  }
  std::string high;
  for (int c = 0x80; c < 0x100; ++c) high += static_cast<char>(c);
  EXPECT_EQ(ScrambleText(high), high);
  // Scrambling twice gives the input back, so one function serves both directions. Other tests
  // rely on this when they prepare files with ScrambleText.
  EXPECT_EQ(ScrambleText(ScrambleText(json + high)), json + high);
}

TEST(Documents, EveryKindRoundTripsAndIsNotReadableOnDisk) {
  Json::Value config;
  config["yonghulujing"] = "/home/学生/playerQelouserfiles918/";
  config["renwushuliang"] = "1";
  config["lixiandenglu"]["张三"] = "c2VjcmV0";
  Json::Value list(Json::arrayValue);
  Json::Value tree;
  for (int id = 1; id <= 3; ++id) {
    list.append(LessonRecord(id));
    tree["7"]["70"][std::to_string(id)] = LessonRecord(id);
  }
  // The empty object and the empty array must come back as what they were. Json::Value compares
  // types too, so a null read in their place would fail.
  const Json::Value documents[] = {config, list, tree, Json::Value(Json::objectValue), Json::Value(Json::arrayValue)};
  TempFolder folder;
  FailureWatch failures;
  for (const Json::Value& written : documents) {
    // Each round writes to the same path, so every write after the first also replaces an existing
    // document.
    const std::string path = folder / "document";
    EXPECT_EQ(WriteDocument(written, path), 0);
    const std::string onDisk = FileBytes(path);
    EXPECT_FALSE(IsJson(onDisk)) << onDisk;
    EXPECT_EQ(onDisk.find("courseid"), std::string::npos);
    Json::Value read;
    EXPECT_EQ(ReadDocument(path, read), 0);
    EXPECT_EQ(read, written) << StyledText(written);
  }
  // The folder holds the document only: no temporary is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(failures.Calls().empty());
}

TEST(Documents, StyledTextIndentsByThreeSpacesWithSortedMembers) {
  Json::Value value;
  value["b"]["c"] = "中";
  value["a"] = "1";
  // The text ends without a line feed, and a nested object starts on a line of its own. Member b
  // is set first but printed second.
  EXPECT_EQ(StyledText(value), "{\n   \"a\" : \"1\",\n   \"b\" : \n   {\n      \"c\" : \"中\"\n   }\n}");
}

TEST(Documents, MissingFileIsCreatedEmptyAndLeavesTheValue) {
  TempFolder folder;
  Json::Value value = "kept";
  // A missing file is not an error: the read returns 0 and leaves a file of zero bytes that only
  // its owner may read and write.
  EXPECT_EQ(ReadDocument(folder / "config.txt", value), 0);
  EXPECT_EQ(value, Json::Value("kept"));
  EXPECT_TRUE(std::filesystem::exists(folder / "config.txt"));
  EXPECT_EQ(std::filesystem::file_size(folder / "config.txt"), 0u);
  EXPECT_EQ(std::filesystem::status(folder / "config.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Documents, UnreadablePathFailsAndLeavesTheValue) {
  TempFolder folder;
  Json::Value value = "kept";
  EXPECT_EQ(ReadDocument(folder.path(), value), -1);  // a folder
  // Here the parent folder is missing, so the file cannot be created and the read fails, unlike a
  // missing file in an existing folder.
  EXPECT_EQ(ReadDocument(folder / "missing/config.txt", value), -1);
  EXPECT_EQ(value, Json::Value("kept"));
}

TEST(Documents, TruncatedFileLeavesTheValueAndKeepsABadCopy) {
  TempFolder folder;
  Json::Value list(Json::arrayValue);
  for (int id = 1; id <= 5; ++id) list.append(LessonRecord(id));
  const std::string path = folder / "downloadedarr";
  WriteDocument(list, path);
  const std::string whole = FileBytes(path);
  // Half the bytes hold the start of the array but not its closing bracket, so the text cannot be
  // parsed.
  const std::string truncated = whole.substr(0, whole.size() / 2);
  PutBytes(path, truncated);

  Json::Value loaded = "before";
  EXPECT_EQ(ReadDocument(path, loaded), -1);
  EXPECT_EQ(loaded, Json::Value("before"));
  // The copy keeps the bytes as they were on disk, still scrambled.
  EXPECT_EQ(FileBytes(path + ".bad"), truncated);
}

TEST(Documents, TextNestedDeeperThanTheReaderGoesIsUnreadable) {
  // The brackets balance and the JSON is well formed, so depth alone makes it unreadable.
  const std::string deep = R"({"s":10006,"list":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  Json::Value parsed = "before";
  // Too much depth has to come back as false. An exception leaving the parser would fail the test.
  EXPECT_FALSE(ParseDocumentText(deep, parsed));
  EXPECT_EQ(parsed, Json::Value("before"));

  TempFolder folder;
  const std::string path = folder / "user.txt";
  for (const auto read : {ReadDocument, ReadResponseDocument}) {
    PutBytes(path, ScrambleText(deep));
    Json::Value loaded = "before";
    EXPECT_EQ(read(path, loaded), -1);
    EXPECT_EQ(loaded, Json::Value("before"));
    EXPECT_EQ(FileBytes(path + ".bad"), ScrambleText(deep));
  }
}

// Lowers only the soft limit, so the saved one can be set again without special rights.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process, so it is ignored before the limit drops.
    previous_ = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first. In the other order a write in between could still raise the
    // signal with its old action in force.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

TEST(Documents, WriteFailingHalfWayKeepsTheOldFileAndCallsTheHandlerOnce) {
  TempFolder folder;
  const std::string path = folder / "downloadingarr";
  Json::Value old(Json::arrayValue);
  old.append(LessonRecord(1));
  WriteDocument(old, path);
  Json::Value big(Json::arrayValue);
  // The eight key names of a record alone take 66 bytes, so 200 records need over 13,200 bytes and
  // pass the limit of 4096.
  for (int id = 1; id <= 200; ++id) big.append(LessonRecord(id));

  FailureWatch failures;
  {
    FileSizeLimit limit(4096);  // the disk is full after 4 KiB
    // A failed write still returns 0. The caller learns of it through the handler, not from the
    // result.
    EXPECT_EQ(WriteDocument(big, path), 0);
  }
  EXPECT_EQ(failures.Calls().size(), 1u);
  Json::Value read;
  EXPECT_EQ(ReadDocument(path, read), 0);
  EXPECT_EQ(read, old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

TEST(Documents, FailedWriteOnAWorkerCallsTheHandlerOnThatThread) {
  TempFolder folder;
  FailureWatch failures;
  std::thread::id workerId;
  std::thread worker([&] {
    workerId = std::this_thread::get_id();
    // The folder "missing" does not exist, so the write fails on the worker.
    WriteDocument(Json::Value(1), folder / "missing/history");
  });
  // After the join, workerId and the recorded call can be read without a race.
  worker.join();
  EXPECT_EQ(failures.Calls(), std::vector<std::thread::id>{workerId});
}

TEST(Documents, FailedWriteGoesToTheHandlerOrWithoutOneToStderr) {
  TempFolder folder;
  const std::string path = folder / "missing/history";
  {
    FailureWatch failures;
    ::testing::internal::CaptureStderr();
    WriteDocument(Json::Value(1), path);
    // With a handler installed the failure is not printed as well.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(failures.Calls().size(), 1u);
  }
  // The handler is removed again: the report names the file on stderr.
  ::testing::internal::CaptureStderr();
  WriteDocument(Json::Value(1), path);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("cannot write " + path), std::string::npos) << report;
}

TEST(Documents, ServiceAnswerInUtf8ReadsBackInTheProgramCodePage) {
  TempFolder folder;
  const std::string path = folder / "user.txt";
  PutBytes(path, ScrambleText(R"({"s":10006,"list":{"userName":"中文学员","userId":42}})"));
  const std::string saved = ProgramCodePage();
  // The code page belongs to the whole process, so it is switched just for the read and restored
  // before the checks.
  SetProgramCodePage("GBK");
  Json::Value answer;
  const int result = ReadResponseDocument(path, answer);
  SetProgramCodePage(saved);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(answer["s"].asInt(), 10006);
  // The file holds UTF-8, and the strings come back in GBK with two bytes per character: E4 B8 AD,
  // the first one, becomes D6 D0.
  EXPECT_EQ(answer["list"]["userName"].asString(), "\xD6\xD0\xCE\xC4\xD1\xA7\xD4\xB1");
  EXPECT_EQ(answer["list"]["userId"].asInt(), 42);
}

TEST(Documents, EmptyServiceAnswerLeavesTheValue) {
  TempFolder folder;
  PutBytes(folder / "classes.txt", "");
  Json::Value value = "kept";
  // Zero bytes count as success without content, so no .bad copy is made.
  EXPECT_EQ(ReadResponseDocument(folder / "classes.txt", value), 0);
  EXPECT_EQ(value, Json::Value("kept"));
  EXPECT_FALSE(std::filesystem::exists(folder / "classes.txt.bad"));
}

}  // namespace
