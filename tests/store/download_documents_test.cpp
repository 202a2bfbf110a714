// The changes of the download documents: entering, refreshing and removing
// lessons of the unfinished and finished pairs, and their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/app_session.h"
#include "store/documents.h"
#include "store/download_store.h"
#include "store/lost_downloads.h"
#include "tests/store/temp_folder.h"

namespace {

using store_test::TempFolder;

// Drives the DownloadStore of an AppSession whose user folder is a TempFolder, and compares memory
// with the files. Unfinished and finished lessons each have a pair of documents: a tree keyed by
// class, chapter and lesson, and an array of whole records in order. The unfinished pair is in
// downloading and downloadingarr, the finished one in downloaded and downloadedarr. Tests change
// the store with records built by Lesson, then read the files with FileOf, which shows whether a
// change was written, held back or kept in memory.
Json::Value Lesson(const std::string& classid, const std::string& chapterid, const std::string& courseid) {
  Json::Value record(Json::objectValue);
  record["classid"] = classid;
  record["chapterid"] = chapterid;
  record["courseid"] = courseid;
  record["coursename"] = "第" + courseid + "讲";
  record["currentsize"] = "0";
  record["totalsize"] = "0";
  record["saveas"] = "u/" + courseid;
  return record;
}

// Reading a missing file succeeds with null and creates it empty, so this cannot be used to test
// whether a file exists.
Json::Value FileOf(const std::string& path) {
  Json::Value value;
  EXPECT_EQ(ReadDocument(path, value), 0) << path;
  return value;
}

class DownloadDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { session_.SetUserFolder(folder_.path()); }

  // Declared before the session so that it is destroyed after it, and the folder outlasts the
  // store that writes there.
  TempFolder folder_;
  AppSession session_;
};

TEST_F(DownloadDocumentsTest, AddingAgainRefreshesTheLeafAndMovesTheRecordToTheEnd) {
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  session_.downloads.AddDownloading(Lesson("7", "40", "53"));
  Json::Value again = Lesson("7", "40", "52");
  again["currentsize"] = "900";
  again["coursename"] = "改名";
  // The array drops the old record for 52 and appends the new one, so the order 52, 53 becomes 53,
  // 52. The tree overwrites its leaf in place.
  session_.downloads.AddDownloading(again);

  ASSERT_EQ(session_.downloads.UnfinishedRecords().size(), 2u);
  EXPECT_EQ(session_.downloads.UnfinishedRecords()[0]["courseid"], "53");
  EXPECT_EQ(session_.downloads.UnfinishedRecords()[1]["courseid"], "52");
  const Json::Value leaf = session_.downloads.UnfinishedTree()["7"]["40"]["52"];
  EXPECT_EQ(leaf["currentsize"], "900");
  EXPECT_EQ(leaf["coursename"], "改名");
  // Only the display and size members go into the leaf.
  EXPECT_FALSE(leaf.isMember("saveas"));
  // Both files hold what memory holds.
  EXPECT_EQ(FileOf(folder_ / "downloading"), session_.downloads.UnfinishedTree());
  EXPECT_EQ(FileOf(folder_ / "downloadingarr"), session_.downloads.UnfinishedRecords());
}

TEST_F(DownloadDocumentsTest, RemovingTheLastLessonOfAChapterOrClassRemovesThemToo) {
  session_.downloads.AddDownloaded(Lesson("7", "40", "52"));
  session_.downloads.AddDownloaded(Lesson("7", "41", "60"));
  EXPECT_EQ(session_.downloads.FinishedTree()["7"]["40"]["52"]["saveas"], "u/52");

  session_.downloads.RemoveDownloaded(Lesson("7", "40", "52"));
  EXPECT_FALSE(session_.downloads.FinishedTree()["7"].isMember("40"));
  EXPECT_TRUE(session_.downloads.FinishedTree()["7"].isMember("41"));

  // Removing 60 empties chapter 41, and that empties class 7. The files then hold an empty object
  // and an empty array, not null.
  session_.downloads.RemoveDownloaded(Lesson("7", "41", "60"));
  EXPECT_EQ(FileOf(folder_ / "downloaded"), Json::Value(Json::objectValue));
  EXPECT_EQ(FileOf(folder_ / "downloadedarr"), Json::Value(Json::arrayValue));
}

TEST_F(DownloadDocumentsTest, RemovingALessonInNeitherPairChangesNothingButStillWrites) {
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  const Json::Value tree = session_.downloads.UnfinishedTree();
  // With the file gone, its return shows that a removal writes even when the tree has not changed.
  std::remove((folder_ / "downloading").c_str());
  session_.downloads.RemoveDownloading(Lesson("7", "40", "99"));
  // The tree needs class, chapter and lesson to match, so class 8 leaves it alone. The array
  // compares the lesson id only and loses its record for 52.
  session_.downloads.RemoveDownloading(Lesson("8", "40", "52"));  // same lesson id, other class
  EXPECT_EQ(session_.downloads.UnfinishedTree(), tree);
  EXPECT_EQ(FileOf(folder_ / "downloading"), tree);
  EXPECT_EQ(session_.downloads.UnfinishedRecords().size(), 0u) << "the array matches by lesson id alone";
}

TEST_F(DownloadDocumentsTest, DamagedDocumentsCountAsEmpty) {
  // Both files can be read, but hold a string and a number where an object and an array belong.
  // Adding has to start afresh instead of indexing into them.
  WriteDocument(Json::Value("damaged"), folder_ / "downloading");
  WriteDocument(Json::Value(5), folder_ / "downloadingarr");
  session_.downloads.Load();
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"]["52"]["coursename"], "第52讲");
  EXPECT_EQ(session_.downloads.UnfinishedRecords().size(), 1u);
}

TEST_F(DownloadDocumentsTest, SizesStayInMemoryAndOnlyInAnExistingLeaf) {
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  // Both sizes are beyond 32 bits, whose largest unsigned value is 4,294,967,295, and are kept as
  // decimal text.
  session_.downloads.UpdateDownloadingSizes(Lesson("7", "40", "52"), 5'000'000'000, 10'000'000'000);
  // Lesson 53 has no leaf, so its sizes are dropped and no leaf is made.
  session_.downloads.UpdateDownloadingSizes(Lesson("7", "40", "53"), 1, 2);
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"]["52"]["currentsize"], "5000000000");
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"]["52"]["totalsize"], "10000000000");
  EXPECT_FALSE(session_.downloads.UnfinishedTree()["7"]["40"].isMember("53"));
  // The file keeps the old size until SaveDownloading, as a size update does not write.
  EXPECT_EQ(FileOf(folder_ / "downloading")["7"]["40"]["52"]["currentsize"], "0");
  session_.downloads.SaveDownloading();
  EXPECT_EQ(FileOf(folder_ / "downloading")["7"]["40"]["52"]["currentsize"], "5000000000");
}

}  // namespace

namespace {

TEST_F(DownloadDocumentsTest, ABatchWritesTheUnfinishedPairOnceWhenTheLastOneEnds) {
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  {
    // A batch lasts as long as its variable. Without a name it would end on the same line and hold
    // nothing back.
    const DownloadStore::WriteBatch outer(session_.downloads);
    {
      const DownloadStore::WriteBatch inner(session_.downloads);
      // Memory changes at once inside a batch, and only the writing waits. The end of the inner
      // batch does not write while the outer one is alive.
      session_.downloads.AddDownloading(Lesson("7", "40", "53"));
      session_.downloads.RemoveDownloading(Lesson("7", "40", "52"));
    }
    // Still held: the file has the pair as it was before the batch.
    EXPECT_EQ(FileOf(folder_ / "downloadingarr").size(), 1u);
    EXPECT_EQ(FileOf(folder_ / "downloadingarr")[0]["courseid"], "52");
  }
  EXPECT_EQ(FileOf(folder_ / "downloading"), session_.downloads.UnfinishedTree());
  EXPECT_EQ(FileOf(folder_ / "downloadingarr"), session_.downloads.UnfinishedRecords());
  EXPECT_EQ(session_.downloads.UnfinishedRecords()[0]["courseid"], "53");

  // A save on the way out does not wait for a batch.
  const DownloadStore::WriteBatch held(session_.downloads);
  session_.downloads.AddDownloading(Lesson("7", "40", "54"));
  // The file held lesson 53 alone. This writes 53 and 54 although the batch is still open.
  session_.downloads.SaveDownloading();
  EXPECT_EQ(FileOf(folder_ / "downloadingarr").size(), 2u);
}

}  // namespace

namespace {

TEST_F(DownloadDocumentsTest, ABatchEndingAfterTheDocumentsWereEmptiedWritesNothing) {
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  {
    const DownloadStore::WriteBatch batch(session_.downloads);
    session_.downloads.AddDownloading(Lesson("7", "40", "53"));
    // Writes 52 and 53. The next addition leaves a new write pending for the batch.
    session_.downloads.SaveDownloading();                        // the way out of a session writes at once
    session_.downloads.AddDownloading(Lesson("7", "40", "54"));  // a request still running then
    // This empties memory but not the files, and must also cancel the pending write. Otherwise the
    // end of the batch would replace the saved lessons with empty documents.
    session_.EmptyUserDocuments();
  }
  // The files keep the session's lessons; the emptied memory is not written over them.
  EXPECT_EQ(FileOf(folder_ / "downloadingarr").size(), 2u);
  EXPECT_TRUE(FileOf(folder_ / "downloading")["7"]["40"].isMember("53"));
}

TEST_F(DownloadDocumentsTest, ACompletionThatTheProgramsEndInterruptedIsFinishedAfterTheRead) {
  // All three start in the unfinished pair. Completing a lesson enters it as finished before
  // removing it there, so an interruption leaves it in both pairs and not in neither.
  for (const char* courseid : {"52", "53", "54"}) session_.downloads.AddDownloading(Lesson("7", "40", courseid));
  // 52: the finished pair written, the program ended before the unfinished one.
  session_.downloads.AddDownloaded(Lesson("7", "40", "52"));
  // 53: ended between the finished tree and the finished array.
  Json::Value finishedTree = session_.downloads.FinishedTree();
  finishedTree["7"]["40"]["53"]["saveas"] = "u/53";
  // Written straight to the file, so the store knows nothing of it until Load.
  WriteDocument(finishedTree, folder_ / "downloaded");
  // 54: still unfinished.

  session_.downloads.Load();
  ASSERT_EQ(session_.downloads.FinishedRecords().size(), 2u);
  EXPECT_EQ(session_.downloads.FinishedRecords()[0]["courseid"], "52");
  // The finished tree held just the saveas of 53, yet the record is complete: the unfinished array
  // still had all its members.
  EXPECT_EQ(session_.downloads.FinishedRecords()[1], Lesson("7", "40", "53"));
  ASSERT_EQ(session_.downloads.UnfinishedRecords().size(), 1u);
  EXPECT_EQ(session_.downloads.UnfinishedRecords()[0]["courseid"], "54");
  EXPECT_EQ(session_.downloads.UnfinishedTree()["7"]["40"].getMemberNames(), std::vector<std::string>{"54"});
  // The repair reaches the files as well as memory, so all four agree again.
  EXPECT_EQ(FileOf(folder_ / "downloaded"), session_.downloads.FinishedTree());
  EXPECT_EQ(FileOf(folder_ / "downloadedarr"), session_.downloads.FinishedRecords());
  EXPECT_EQ(FileOf(folder_ / "downloading"), session_.downloads.UnfinishedTree());
  EXPECT_EQ(FileOf(folder_ / "downloadingarr"), session_.downloads.UnfinishedRecords());
}

TEST_F(DownloadDocumentsTest, NothingInterruptedWritesNothing) {
  session_.downloads.AddDownloading(Lesson("7", "40", "52"));
  session_.downloads.AddDownloaded(Lesson("7", "40", "53"));
  for (const char* name : {"downloading", "downloadingarr", "downloaded", "downloadedarr"}) {
    // With the files deleted, any write would show as a new file.
    std::remove((folder_ / name).c_str());
  }
  // Called directly instead of through Load, because reading a missing document would itself
  // create the file.
  session_.downloads.FinishInterruptedCompletions();
  for (const char* name : {"downloading", "downloadingarr", "downloaded", "downloadedarr"}) {
    EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
  }
}

TEST_F(DownloadDocumentsTest, AFinishedLessonWhoseFileIsGoneIsLostUntilItIsBackOrDownloadedAgain) {
  Json::Value kept = Lesson("7", "40", "52"), gone = Lesson("7", "40", "53");
  kept["saveas"] = folder_.path() + "52";
  gone["saveas"] = folder_.path() + "53";
  // The temporary stream closes at the end of the statement, so the file is there before the
  // check.
  std::ofstream(kept["saveas"].asString()) << "video";
  session_.downloads.AddDownloaded(kept);
  session_.downloads.AddDownloaded(gone);
  const auto courseids = [](const std::vector<Json::Value>& records) {
    std::string ids;
    for (const Json::Value& record : records) ids += record["courseid"].asString() + ";";
    return ids;
  };

  // The result lists lessons whose state has changed since the last check, in either direction.
  // Lesson 53 is returned when its file is found missing, not on the next check, and again once
  // the file is back.
  EXPECT_EQ(courseids(CheckDownloadedFiles(session_.downloads)), "53;");
  EXPECT_EQ(session_.downloads.RecordDownloadState(gone), kTaskLost);
  EXPECT_EQ(session_.downloads.RecordDownloadState(kept), kTaskDownloaded);
  EXPECT_EQ(courseids(CheckDownloadedFiles(session_.downloads)), "") << "nothing changed since";

  std::ofstream(gone["saveas"].asString()) << "video";  // put back by hand
  EXPECT_EQ(courseids(CheckDownloadedFiles(session_.downloads)), "53;");
  EXPECT_EQ(session_.downloads.RecordDownloadState(gone), kTaskDownloaded);

  // Finished again after a new download, a lesson is no longer lost.
  std::filesystem::remove(gone["saveas"].asString());
  CheckDownloadedFiles(session_.downloads);
  // The file is still missing here, so it is the new entry itself that clears the lost mark.
  session_.downloads.AddDownloaded(gone);
  EXPECT_EQ(session_.downloads.RecordDownloadState(gone), kTaskDownloaded);
}

}  // namespace
