// Where each lesson was left: the rule for continuing, the file that follows
// the records, the bound on lessons kept and a file that does not parse.
#include "store/play_positions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/documents.h"
#include "tests/store/temp_folder.h"

namespace {

using store_test::TempFolder;

// IsWorthResuming decides from a position and a length whether a lesson is continued, and
// WatchedText shows the two as minutes and seconds. The other tests take records through
// PlayPositions: Open binds it to a user's folder, Record and Find work in memory, and Save writes
// the "positions" file. What was saved is checked through a second PlayPositions opened on the
// same folder, so the answers come from the file and not from the first object's memory.
TEST(IsWorthResuming, OnlyAPositionBeforeTheLastTenSecondsAndFivePercent) {
  struct Case {
    PlayPosition position;
    bool resumes;
  } cases[] = {
      {{750, 2700}, true},                      // 12:30 of 45:00
      {{0, 2700}, false},                       // not started
      {{2566, 2700}, false},                    // within the last 5 %
      {{2564, 2700}, true},                     // just before them
      {{95, 100}, false},                       // within the last 10 s
      {{89, 100}, true},     {{30, 0}, false},  // length unknown
      {{40, 30}, false},                        // past the end
  };
  // For 2700 seconds the last 5 % is 135, so the border lies at 2565, between 2564 and 2566. For
  // 100 seconds the ten-second rule is the stricter one and moves the border from 95 to 90.
  for (const Case& c : cases)
    EXPECT_EQ(IsWorthResuming(c.position), c.resumes)
        << c.position.positionSeconds << " of " << c.position.lengthSeconds;
}

TEST(WatchedText, MinutesAndSecondsOfPositionAndLength) {
  EXPECT_EQ(WatchedText({750, 2700}), "已看 12:30 / 45:00");
  // Minutes are not carried into hours, so 4500 seconds read 75:00.
  EXPECT_EQ(WatchedText({5, 4500}), "已看 00:05 / 75:00");
}

TEST(PlayPositions, RecordsSurviveASaveAndTheNextOpen) {
  TempFolder folder;
  PlayPositions positions;
  positions.Open(folder.path());
  positions.Record("101", {750, 2700});
  positions.Record("102", {60, 600});
  // A second record of a lesson replaces the first, so 800 is expected below and not 750.
  positions.Record("101", {800, 2700});
  positions.Save();

  PlayPositions reopened;
  reopened.Open(folder.path());
  ASSERT_TRUE(reopened.Find("101"));
  EXPECT_EQ(reopened.Find("101")->positionSeconds, 800);
  EXPECT_EQ(reopened.Find("102")->lengthSeconds, 600);
  EXPECT_FALSE(reopened.Find("103"));
}

TEST(PlayPositions, ASaveAfterTheLogoutStillWritesTheLeavingUsersFile) {
  TempFolder folder;
  PlayPositions positions;
  positions.Open(folder.path());
  positions.Record("101", {750, 2700});
  // Closing hides the records from Find and ignores later ones, but what was recorded before must
  // stay ready for the Save below.
  positions.Close();
  positions.Record("102", {10, 600});  // closed: not recorded
  positions.Save();
  EXPECT_FALSE(positions.Find("101"));

  PlayPositions reopened;
  reopened.Open(folder.path());
  EXPECT_TRUE(reopened.Find("101"));
  EXPECT_FALSE(reopened.Find("102"));
}

TEST(PlayPositions, KeepsTheNewestThousandLessons) {
  TempFolder folder;
  PlayPositions positions;
  positions.Open(folder.path());
  // The loop includes the bound itself and so records one lesson too many, which pushes out "0".
  for (size_t i = 0; i <= kMaxPlayPositions; ++i) positions.Record(std::to_string(i), {1, 100});
  // This moves "1" from the oldest place to the newest, so "new" pushes out "2" instead.
  positions.Record("1", {2, 100});  // played again: now the newest
  positions.Record("new", {3, 100});
  positions.Save();

  PlayPositions reopened;
  reopened.Open(folder.path());
  EXPECT_FALSE(reopened.Find("0"));
  EXPECT_FALSE(reopened.Find("2"));
  EXPECT_TRUE(reopened.Find("1"));
  EXPECT_TRUE(reopened.Find("3"));
  EXPECT_TRUE(reopened.Find("new"));
}

TEST(PlayPositions, AFileThatDoesNotParseIsKeptAsideAndCountsAsEmpty) {
  TempFolder folder;
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before Open reads it.
  std::ofstream(folder / "positions") << ScrambleText(R"([{"courseid": "101", "position": 7)");
  PlayPositions positions;
  positions.Open(folder.path());
  EXPECT_FALSE(positions.Find("101"));
  EXPECT_TRUE(std::filesystem::exists(folder / "positions.bad"));
}

TEST(PlayPositions, EntriesThatAreNotWholeAreSkipped) {
  TempFolder folder;
  Json::Value document;
  ASSERT_TRUE(ParseDocumentText(R"([{"courseid": "1", "position": 5, "length": 60},
      {"courseid": "2", "position": "5", "length": 60}, {"courseid": "3", "position": -1, "length": 60},
      {"position": 5, "length": 60}, 7, {"courseid": "4", "position": 5}])",
                                document));
  WriteDocument(document, folder / "positions");
  PlayPositions positions;
  positions.Open(folder.path());
  EXPECT_TRUE(positions.Find("1"));
  // A position given as text, a negative one and a missing length each rule out the entry, without
  // costing the whole entry "1" before them.
  for (const char* id : {"2", "3", "4"}) EXPECT_FALSE(positions.Find(id)) << id;
}

}  // namespace
