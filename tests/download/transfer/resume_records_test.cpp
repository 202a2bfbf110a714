// The resume records' readers and writers: what they accept, what they refuse.
#include <gtest/gtest.h>

#include "download/transfer/resume_records.h"
#include "download/transfer/target_file.h"
#include "tests/store/temp_folder.h"

namespace {

const char* const kGoodOrigin =
    "orvik-transfer 1\nurl=http://127.0.0.1:8918/media/hd-1.mp4\netag=\"9f3a\"\n"
    "last-modified=Tue, 15 Dec 2026 07:25:48 GMT\ntotal=5368709120\n";

TEST(TransferOrigin, ReadsWhatItWrites) {
  const TransferOrigin origins[] = {
      {"http://127.0.0.1:8918/media/hd-1.mp4", "\"9f3a\"", "Tue, 15 Dec 2026 07:25:48 GMT", 5368709120},
      {"https://school.example/a b.mp4", "", "", 0},
      {"http://h/x", "W/\"weak\"", "", 1},
  };
  for (const TransferOrigin& origin : origins) {
    EXPECT_EQ(ParseOrigin(FormatOrigin(origin)), origin) << FormatOrigin(origin);
  }
  const auto read = ParseOrigin(kGoodOrigin);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->total, 5368709120);  // above 4 GiB
  EXPECT_EQ(read->etag, "\"9f3a\"");
}

TEST(TransferOrigin, RefusesWhatItWouldNotWrite) {
  const std::string good = kGoodOrigin;
  const std::string cases[] = {
      "",
      "orvik-transfer 1\n",
      good.substr(0, good.size() - 1),                             // no final line end
      "orvik-transfer 2" + good.substr(16),                        // another format
      good + "extra=1\n",                                          // a line too many
      "orvik-transfer 1\nurl=\netag=\nlast-modified=\ntotal=1\n",  // no URL
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=\n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=-1\n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=-0\n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=+1\n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=01\n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=1 \n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=99999999999999999999\n",
      "orvik-transfer 1\netag=\nurl=http://h/x\nlast-modified=\ntotal=1\n",    // out of order
      "orvik-transfer 1\nurl=http://h/x\r\netag=\nlast-modified=\ntotal=1\n",  // a control character
      "orvik-transfer 1\nurl=http://h/x\netag=\"a\tb\"\nlast-modified=\ntotal=1\n",
      "orvik-transfer 1\nURL=http://h/x\netag=\nlast-modified=\ntotal=1\n",
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=1\n" + std::string(kMaxResumeRecordBytes, '\n'),
      std::string("orvik-transfer 1\nurl=http://h/\0x\netag=\nlast-modified=\ntotal=1\n", 58),
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseOrigin(text)) << text;
}

TEST(RangesFile, ReadsWhatItWrites) {
  const RangesRecord cases[] = {{2, {}}, {4, {{0, 1}}}, {6, {{0, 5368709120}}}, {8, {{0, 10}, {20, 30}, {31, 40}}}};
  for (const RangesRecord& record : cases) {
    const std::string text = FormatRangesRecord(record);
    EXPECT_EQ(text.size(), kRangesRecordBytes);
    EXPECT_EQ(ParseRangesFile(text, 5368709120), record) << text;
  }
  ByteRanges tooMany;
  for (std::int64_t i = 0; i < 100; ++i) tooMany.push_back({i * 1000000000, i * 1000000000 + 1});
  EXPECT_EQ(FormatRangesRecord({1, tooMany}), "") << "a record never grows past its place";
}

// The newest sound record of the two stands: a record cut short by a crash,
// or one torn between two writes, leaves the one before it.
TEST(RangesFile, TheNewestSoundRecordStands) {
  const std::string seven = FormatRangesRecord({7, {{0, 70}}});
  const std::string eight = FormatRangesRecord({8, {{0, 80}}});
  const std::string nine = FormatRangesRecord({9, {{0, 90}}});
  // Record 10 cut short over record 8.
  const std::string torn = FormatRangesRecord({10, {{0, 100}}}).substr(0, 30) + eight.substr(30);
  const struct {
    std::string text;
    std::optional<std::int64_t> held;
  } cases[] = {
      {eight + seven, 80},
      {eight + nine, 90},
      {eight, 80},
      {std::string(kRangesRecordBytes, '\0') + seven, 70},  // the first record not yet written
      {torn + nine, 90},
      {eight.substr(0, 300) + seven, std::nullopt},  // a file of another length
      {seven + eight, std::nullopt},                 // records out of their places
      {std::string(2 * kRangesRecordBytes, '\0'), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto record = ParseRangesFile(c.text, 100);
    EXPECT_EQ(record ? std::optional(HeldFromStart(record->ranges)) : std::nullopt, c.held) << c.text;
  }
}

TEST(RangesFile, RefusesWhatItWouldNotWrite) {
  const std::string sealed[] = {
      "",             // no sequence
      "sequence=\n",  // an empty sequence
      "sequence=-1\n",
      "sequence=2\n0-\n",           // no end
      "sequence=2\n-5\n",           // no begin
      "sequence=2\n5-5\n",          // empty
      "sequence=2\n6-5\n",          // backwards
      "sequence=2\n0-101\n",        // past the total of 100
      "sequence=2\n0-10\n10-20\n",  // touching
      "sequence=2\n0-10\n5-20\n",   // overlapping
      "sequence=2\n20-30\n0-10\n",  // out of order
      "sequence=2\n\n0-10\n",       // an empty line
      "sequence=2\n0 - 10\n",       // blanks
      "sequence=2\n00-10\n",        // a leading zero
      "sequence=2\n0-10-20\n",      // two dashes
      "sequence=2\n0x0-10\n",
      std::string("sequence=2\n0-10\n") + '\0',  // not padded as written
  };
  for (const std::string& body : sealed) {
    const std::string text = SealRangesRecord(body);
    ASSERT_EQ(text.size(), kRangesRecordBytes);
    EXPECT_FALSE(ParseRangesFile(text, 100)) << body;
  }
  std::string otherFormat = FormatRangesRecord({2, {{0, 10}}});
  otherFormat[13] = '1';  // "orvik-ranges 1": the format this file had before
  std::string unsealed = FormatRangesRecord({2, {{0, 10}}});
  unsealed[unsealed.find("0-10")] = '1';  // "1-10", its checksum unchanged
  for (const std::string& text : {otherFormat, unsealed, std::string("orvik-ranges 1\n0-10\n")}) {
    EXPECT_FALSE(ParseRangesFile(text, 100)) << text;
  }
}

TEST(ByteRanges, HeldFromStartIsTheRangeThatBeginsTheFile) {
  const struct {
    ByteRanges ranges;
    std::int64_t held;
  } cases[] = {
      {{}, 0},
      {{{0, 42}}, 42},
      {{{0, 42}, {50, 60}}, 42},
      {{{1, 42}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HeldFromStart(c.ranges), c.held) << FormatRangesRecord({0, c.ranges});
}

// A file written again by a new transfer: its records follow the newest one
// already there, so an older record never outlives the file starting over.
TEST(TargetFile, ANewWriterRecordsAfterTheNewestRecordThere) {
  const store_test::TempFolder folder;
  const std::string path = folder / "lesson";
  const TransferOrigin origin{"http://h/x", "\"e\"", "", 100};
  {
    TargetFile first(path);
    ASSERT_TRUE(first.Open() && first.StartOver(origin));
    for (std::int64_t end = 10; end <= 50; end += 10) {
      ASSERT_TRUE(first.Write("0123456789", 10, end - 10) && first.SaveResumePoint(end));
    }
    first.Close();
  }
  ASSERT_EQ(ReadHeldBytes(path)->fromStart, 50);
  TargetFile second(path);
  ASSERT_TRUE(second.Open());
  ASSERT_EQ(second.FindResumableBytes("http://h/x")->fromStart, 50);
  ASSERT_TRUE(second.StartOver(origin));
  EXPECT_EQ(ReadHeldBytes(path)->fromStart, 0);
  ASSERT_TRUE(second.Write("0123456789", 10, 0) && second.SaveResumePoint(10));
  EXPECT_EQ(ReadHeldBytes(path)->fromStart, 10);
  ASSERT_TRUE(second.Write(std::string(90, 'x').data(), 90, 10) && second.Complete(100));
  EXPECT_FALSE(std::filesystem::exists(path + kRangesSuffix));
  EXPECT_FALSE(ReadHeldBytes(path));
}

}  // namespace
