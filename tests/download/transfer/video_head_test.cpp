/*
 * Runs tables of sample bytes through HeadKindOf and of content types through IsTextContentType,
 * and compares each answer with the expected one. The tables hold near misses beside the real
 * formats, so a check that looks at too few bytes fails here.
 */
#include "download/transfer/video_head.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(VideoHead, TheFirstBytesTellAVideoFromTheSchoolsOtherAnswers) {
  // The second 0x47 sits at offset 188 (1 + 187), one transport stream packet after the first; the
  // case with 0x48 there must stay unknown.
  const std::string transportStream = "\x47"s + std::string(187, '\x1F') + "\x47" + std::string(10, '\0');
  // Samples with zero bytes need the s suffix, as a plain literal would end at the first zero. The
  // MP4 literal is split because \x18f would read as one hex escape.
  const struct {
    const char* name;
    std::string bytes;
    HeadKind kind;
  } cases[] = {
      {"an MP4",
       "\0\0\0\x18"
       "ftypisom\0\0\0\0"s,
       HeadKind::kVideo},
      {"an MP4 that starts with its index", "\0\0\x12\x34moov"s, HeadKind::kVideo},
      {"an MPEG-TS", transportStream, HeadKind::kVideo},
      {"a Matroska file", "\x1A\x45\xDF\xA3\x9F"s, HeadKind::kVideo},
      {"an FLV", "FLV\x01\x05"s, HeadKind::kVideo},
      {"an AVI", "RIFF\x10\0\0\0AVI LIST"s, HeadKind::kVideo},
      {"a WAV is no video", "RIFF\x10\0\0\0WAVEfmt "s, HeadKind::kUnknown},
      {"a sync byte without the next one", "\x47"s + std::string(187, '\x1F') + "\x48", HeadKind::kUnknown},
      {"the school's JSON error", R"({"s": 10002, "msg": "未登录"})", HeadKind::kJson},
      {"JSON after blanks", " \r\n[1, 2]", HeadKind::kJson},
      {"a page", "<!DOCTYPE html><html>", HeadKind::kHtml},
      {"text", "Service Unavailable\r\n", HeadKind::kText},
      {"nothing", "", HeadKind::kEmpty},
      {"other bytes", "\xFF\xFE\x01\x02\x03"s, HeadKind::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(HeadKindOf(c.bytes), c.kind) << c.name;
}

TEST(VideoHead, ATextContentTypeIsNoVideo) {
  for (const char* type : {"application/json", "application/json; charset=utf-8", "TEXT/HTML", "text/plain;charset=gbk",
                           "application/problem+json", "application/xhtml+xml", "application/xml"}) {
    EXPECT_TRUE(IsTextContentType(type)) << type;
  }
  // An empty type and a playlist type also count as not text.
  for (const char* type :
       {"video/mp4", "video/MP2T", "application/octet-stream", "", "application/vnd.apple.mpegurl"}) {
    EXPECT_FALSE(IsTextContentType(type)) << type;
  }
}

}  // namespace
