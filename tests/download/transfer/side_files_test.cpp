// The side files' readers and writers: what they accept, what they refuse.
#include <gtest/gtest.h>

#include "download/transfer/side_files.h"

namespace {

// Five lines in a fixed order, each closed by a line end. The total is 5 GiB, more than 32 bits
// can hold.
const char* const kGoodOrigin =
    "orvik-transfer 1\nurl=http://127.0.0.1:8918/media/hd-1.mp4\netag=\"9f3a\"\n"
    "last-modified=Tue, 15 Dec 2026 07:25:48 GMT\ntotal=5368709120\n";

// An empty tag, an empty date and a total of 0 have to survive the trip as they are, and so does a
// blank in the URL.
TEST(TransferOrigin, ReadsWhatItWrites) {
  const TransferOrigin origins[] = {
      {"http://127.0.0.1:8918/media/hd-1.mp4", "\"9f3a\"", "Tue, 15 Dec 2026 07:25:48 GMT", 5368709120},
      {"https://school.example/a b.mp4", "", "", 0},
      {"http://h/x", "W/\"weak\"", "", 1},
  };
  for (const TransferOrigin& origin : origins) {
    // ParseOrigin gives an optional, so a refused text compares unequal and fails here as well.
    EXPECT_EQ(ParseOrigin(FormatOrigin(origin)), origin) << FormatOrigin(origin);
  }
  const auto read = ParseOrigin(kGoodOrigin);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->total, 5368709120);  // above 4 GiB
  EXPECT_EQ(read->etag, "\"9f3a\"");
}

// A number has one accepted spelling: -0, +1, 01 and a trailing blank are refused, though a
// lenient reader would take them. The total of twenty digits exceeds 64 bits and must be refused,
// not wrapped or clamped.
TEST(TransferOrigin, RefusesWhatItWouldNotWrite) {
  const std::string good = kGoodOrigin;
  // substr(16) drops the 16 characters of "orvik-transfer 1" and keeps the line end after them, so
  // that case differs in the format number alone.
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
      "orvik-transfer 1\nurl=http://h/x\netag=\nlast-modified=\ntotal=1\n" + std::string(kMaxSideFileBytes, '\n'),
      std::string("orvik-transfer 1\nurl=http://h/\0x\netag=\nlast-modified=\ntotal=1\n", 58),
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseOrigin(text)) << text;
}

// A range stops before its end: 20-30 and 31-40 leave byte 30 missing, so they stay two ranges. An
// end equal to the total is allowed, and an empty list reads back as an empty list, not as a
// refusal.
TEST(ByteRanges, ReadsWhatItWrites) {
  const ByteRanges cases[] = {{}, {{0, 1}}, {{0, 5368709120}}, {{0, 10}, {20, 30}, {31, 40}}};
  for (const ByteRanges& ranges : cases) {
    EXPECT_EQ(ParseRanges(FormatRanges(ranges), 5368709120), ranges) << FormatRanges(ranges);
  }
}

// With touching ranges refused, a set of bytes has one spelling: 0-10 and 10-20 would name the
// same bytes as 0-20.
TEST(ByteRanges, RefusesWhatItWouldNotWrite) {
  const std::string cases[] = {
      "",
      "orvik-ranges 1",                 // no line end
      "orvik-ranges 2\n",               // another format
      "orvik-ranges 1\n0-\n",           // no end
      "orvik-ranges 1\n-5\n",           // no begin
      "orvik-ranges 1\n5-5\n",          // empty
      "orvik-ranges 1\n6-5\n",          // backwards
      "orvik-ranges 1\n0-101\n",        // past the total of 100
      "orvik-ranges 1\n0-10\n10-20\n",  // touching
      "orvik-ranges 1\n0-10\n5-20\n",   // overlapping
      "orvik-ranges 1\n20-30\n0-10\n",  // out of order
      "orvik-ranges 1\n0-10\n\n",       // an empty line
      "orvik-ranges 1\n0 - 10\n",       // blanks
      "orvik-ranges 1\n00-10\n",        // a leading zero
      "orvik-ranges 1\n0-10-20\n",      // two dashes
      "orvik-ranges 1\n0x0-10\n",
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseRanges(text, 100)) << text;
}

// Bytes behind the first gap do not count: 0-42 with 50-60 gives 42, and 1-42 gives 0 because byte
// 0 is missing.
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
  for (const auto& c : cases) EXPECT_EQ(HeldFromStart(c.ranges), c.held) << FormatRanges(c.ranges);
}

}  // namespace
