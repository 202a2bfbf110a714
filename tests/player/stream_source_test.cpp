// The reader of a lesson stream against the demo school service: the bytes
// in order with one request per reading and one per seek outside what is
// buffered, whether the school honours ranges or sends the whole stream;
// a transfer the school ends after a buffer's worth goes on where libVLC
// reads; Stop ends an open or a read that waits for the school.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "player/stream_source.h"
#include "tests/download/transfer/transfer_fixture.h"

namespace {

constexpr size_t kStreamBytes = 10u << 20;  // more than a reader buffers ahead
constexpr size_t kChunk = 32u << 10;        // what libVLC asks for at a time

// Reads `count` bytes or up to the end; "<failed>" when a read fails.
std::string ReadBytes(StreamReader& reader, size_t count) {
  std::string bytes;
  unsigned char buffer[kChunk];
  while (bytes.size() < count) {
    const ssize_t got = reader.Read(buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got < 0) return "<failed>";
    if (got == 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got));
  }
  return bytes;
}

class StreamReaderTest : public ::testing::Test {
 protected:
  void TearDown() override { media_.faults().Set({}); }  // releases a held answer

  void Serve(const FaultPlan& plan) {
    FaultPlan media = plan;
    media.path = "/media/";
    media_.faults().Set(media);
  }
  int Requests() const { return media_.RequestsFor("lesson.mp4"); }
  // The stream's bytes from `at`, as many as `count`.
  std::string Expected(size_t at, size_t count) const { return bytes_.substr(at, count); }

  const std::string bytes_ = SampleBytes(kStreamBytes, 7);
  MediaServer media_{{{"lesson.mp4", bytes_}}};
  StreamSource source_{media_.Url("lesson.mp4")};
};

// Whether the school ignores ranges and sends the whole stream to each.
class StreamReaderRanges : public StreamReaderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FaultPlan plan;
    plan.ignoreRanges = GetParam();
    Serve(plan);
  }
};

TEST_P(StreamReaderRanges, ReadsTheWholeStreamWithOneRequest) {
  const std::unique_ptr<StreamReader> reader = StreamReader::Open(source_);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->size(), kStreamBytes);
  EXPECT_TRUE(ReadBytes(*reader, kStreamBytes + 1) == bytes_);
  unsigned char byte = 0;
  EXPECT_EQ(reader->Read(&byte, 1), 0);
  EXPECT_EQ(Requests(), 1);
}

TEST_P(StreamReaderRanges, OnlyASeekOutsideWhatIsBufferedAsksAgain) {
  const std::unique_ptr<StreamReader> reader = StreamReader::Open(source_);
  ASSERT_NE(reader, nullptr);
  // Open waited for the head of the stream, so it is buffered.
  const struct {
    size_t offset;
    int requests;  // in all, once the bytes there were read
  } seeks[] = {{0, 1}, {100000, 1}, {8u << 20, 2}, {1000, 3}, {kStreamBytes - 10, 4}};
  for (const auto& seek : seeks) {
    reader->Seek(seek.offset);
    EXPECT_TRUE(ReadBytes(*reader, kChunk) == Expected(seek.offset, kChunk)) << seek.offset;
    EXPECT_EQ(Requests(), seek.requests) << seek.offset;
  }
  reader->Seek(kStreamBytes);
  unsigned char byte = 0;
  EXPECT_EQ(reader->Read(&byte, 1), 0);
  EXPECT_EQ(Requests(), 4);
}

TEST_P(StreamReaderRanges, ATransferEndedAfterABuffersWorthGoesOnWhereItWasRead) {
  FaultPlan plan;
  plan.ignoreRanges = GetParam();
  plan.dropHalf = true;
  plan.times = 1;
  Serve(plan);
  const std::unique_ptr<StreamReader> reader = StreamReader::Open(source_);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(ReadBytes(*reader, kStreamBytes) == bytes_);
  EXPECT_EQ(Requests(), 2);
}

std::string RangesName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "WithoutRanges" : "WithRanges";
}

INSTANTIATE_TEST_SUITE_P(School, StreamReaderRanges, ::testing::Bool(), RangesName);

TEST_F(StreamReaderTest, AnAnswerCutWithinTheHeadOpensNothing) {
  FaultPlan plan;
  plan.dropHalf = true;
  media_.Replace("lesson.mp4", Expected(0, 100000));
  Serve(plan);
  EXPECT_EQ(StreamReader::Open(source_), nullptr);
}

// The school stops sending after some bytes, and the wait for it has no
// bound of its own here: only Stop ends it.
TEST_F(StreamReaderTest, StopEndsAnOpenOrAReadThatWaitsForTheSchool) {
  const HttpWaitLimits limits = CurrentHttpWaitLimits();
  SetHttpWaitLimits({.connectSeconds = 15, .stallSeconds = 3600});
  FaultPlan plan;
  plan.stallAfter = 1000;  // within the head
  Serve(plan);
  StreamSource opening(media_.Url("lesson.mp4"));
  std::future<bool> open = std::async(std::launch::async, [&] { return StreamReader::Open(opening) != nullptr; });
  ASSERT_TRUE(ServeUntil([&] { return Requests() == 1; }));
  opening.Stop();
  ASSERT_EQ(open.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(open.get());

  plan.stallAfter = 1 << 20;
  Serve(plan);
  const std::unique_ptr<StreamReader> reader = StreamReader::Open(source_);
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(ReadBytes(*reader, plan.stallAfter) == Expected(0, plan.stallAfter));
  std::future<ssize_t> read = std::async(std::launch::async, [&] {
    unsigned char byte = 0;
    return reader->Read(&byte, 1);
  });
  source_.Stop();
  ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(read.get(), -1);
  SetHttpWaitLimits(limits);
}

}  // namespace
