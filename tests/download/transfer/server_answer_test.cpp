// How a transfer reads and judges the head of a server's answer.
#include <gtest/gtest.h>

#include "download/transfer/server_answer.h"

namespace {

// The file the held bytes came from: 1000 bytes, so the rest from offset 400 has to be exactly
// 400-999/1000.
const TransferOrigin kOrigin{"http://h/a.mp4", "\"e1\"", "Tue, 15 Dec 2026 07:25:48 GMT", 1000};

// The 206 status line comes after the fields of the 302, and what is read from there on stands:
// the old tag gives way to "e1". Names match in either case, as content-length and ETAG show, and
// the blanks and line end around a value are cut off.
TEST(ServerAnswer, ReadsTheLastHeadOfARedirect) {
  AnswerHead head;
  for (const char* line :
       {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "ETag: \"old\"\r\n", "HTTP/1.1 206 Partial Content\r\n",
        "content-length: 600\r\n", "Content-Range: bytes 400-999/1000\r\n", "ETAG:  \"e1\" \r\n",
        "Last-Modified: Tue, 15 Dec 2026 07:25:48 GMT\r\n", "Accept-Ranges: bytes\r\n",
        "content-type: video/mp4\r\n"}) {
    ReadHeaderLine(head, line);
  }
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(head.contentLength, 600);
  EXPECT_EQ(head.contentRange, "bytes 400-999/1000");
  EXPECT_EQ(head.etag, "\"e1\"");
  EXPECT_EQ(head.lastModified, "Tue, 15 Dec 2026 07:25:48 GMT");
  EXPECT_EQ(head.contentType, "video/mp4");
}

// Each row sends good validators first and the odd line last, so an empty expectation means that
// the odd line cleared the earlier value instead of being skipped. ParseOrigin refuses control
// characters, so a value kept with one would make the whole record unreadable.
TEST(ServerAnswer, ValidatorsTheSideFileCannotKeepCountAsAbsent) {
  const struct {
    const char* line;
    std::string etag;
    std::string lastModified;
  } cases[] = {
      {"ETag: \"a\rb\"\r\n", "", "date"},
      {"ETag: \"a\x01\"\r\n", "", "date"},
      {"ETag: \"a\x7f\"\r\n", "", "date"},
      {"Last-Modified: Tue,\t15 Dec\r\n", "\"e1\"", ""},
      {"ETag: \"\xe5\x9b\xbe\"\r\n", "\"\xe5\x9b\xbe\"", "date"},  // bytes beyond ASCII are kept
  };
  for (const auto& c : cases) {
    AnswerHead head;
    for (const char* line :
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 10\r\n", "ETag: \"e1\"\r\n", "Last-Modified: date\r\n", c.line}) {
      ReadHeaderLine(head, line);
    }
    EXPECT_EQ(head.etag, c.etag) << c.line;
    EXPECT_EQ(head.lastModified, c.lastModified) << c.line;
    // The origin of the answer is kept in the resume record and read back whole.
    const TransferOrigin origin = OriginOf(head, "http://h/a");
    EXPECT_EQ(ParseOrigin(FormatOrigin(origin)), origin) << c.line;
  }
}

// Both ends are inclusive, so the last byte of 1000 is 999. A size given as * is refused too, as
// it leaves nothing to compare with the held file.
TEST(ServerAnswer, ContentRange) {
  const struct {
    const char* text;
    bool valid;
    std::int64_t first, last, total;
  } cases[] = {
      {"bytes 0-999/1000", true, 0, 999, 1000},
      {"bytes 4294967296-5368709119/5368709120", true, 4294967296, 5368709119, 5368709120},
      {"bytes 999-999/1000", true, 999, 999, 1000},
      {"bytes 0-1000/1000", false, 0, 0, 0},  // past the end
      {"bytes 5-4/1000", false, 0, 0, 0},
      {"bytes 0-999/*", false, 0, 0, 0},
      {"bytes */1000", false, 0, 0, 0},
      {"bytes -1-999/1000", false, 0, 0, 0},
      {"items 0-999/1000", false, 0, 0, 0},
      {"bytes 0-999", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto range = ParseContentRange(c.text);
    ASSERT_EQ(range.has_value(), c.valid) << c.text;
    if (!range) continue;
    EXPECT_EQ(range->first, c.first) << c.text;
    EXPECT_EQ(range->last, c.last) << c.text;
    EXPECT_EQ(range->total, c.total) << c.text;
  }
}

// A tag with W/ in front promises equivalent content, not the same bytes, so it cannot vouch for
// joining two parts of a file. The date stands in for it, and an empty result means that neither
// will do.
TEST(ServerAnswer, ResumeValidatorPrefersAStrongTag) {
  EXPECT_EQ(ResumeValidator(kOrigin), "\"e1\"");
  EXPECT_EQ(ResumeValidator({"u", "W/\"weak\"", "date", 1}), "date");
  EXPECT_EQ(ResumeValidator({"u", "", "date", 1}), "date");
  EXPECT_EQ(ResumeValidator({"u", "W/\"weak\"", "", 1}), "");
}

TEST(ServerAnswer, JudgesAnAnswerAgainstWhatWasAsked) {
  auto partial = [](const char* range, const char* etag = "\"e1\"") {
    return AnswerHead{206, -1, range, etag, kOrigin.lastModified};
  };
  const struct {
    const char* name;
    AnswerHead head;
    // The first byte asked for; 0 means the whole file, which makes a 206 a Mismatch.
    std::int64_t offset;
    AnswerKind kind;
  } cases[] = {
      {"the rest of the same file", partial("bytes 400-999/1000"), 400, AnswerKind::Continues},
      {"the rest with only the same date",
       {206, 600, "bytes 400-999/1000", "", kOrigin.lastModified},
       400,
       AnswerKind::Continues},
      {"the rest without a validator", {206, 600, "bytes 400-999/1000", "", ""}, 400, AnswerKind::Mismatch},
      {"another date and no tag", {206, 600, "bytes 400-999/1000", "", "Mon, 1 Jan 2024"}, 400, AnswerKind::Mismatch},
      {"the last byte of a held file", partial("bytes 999-999/1000"), 999, AnswerKind::Continues},
      {"the whole file", {200, 1000, "", "\"e2\"", ""}, 400, AnswerKind::WholeFile},
      {"another offset", partial("bytes 300-999/1000"), 400, AnswerKind::Mismatch},
      {"another size", partial("bytes 400-1999/2000"), 400, AnswerKind::Mismatch},
      {"a range short of the end", partial("bytes 400-499/1000"), 400, AnswerKind::Mismatch},
      {"another tag", partial("bytes 400-999/1000", "\"e2\""), 400, AnswerKind::Mismatch},
      {"another date", {206, -1, "bytes 400-999/1000", "\"e1\"", "Mon, 1 Jan 2024"}, 400, AnswerKind::Mismatch},
      {"no Content-Range", partial(""), 400, AnswerKind::Mismatch},
      {"a range never asked for", partial("bytes 0-999/1000"), 0, AnswerKind::Mismatch},
      {"nothing there any more", {416, 0, "", "", ""}, 400, AnswerKind::Mismatch},
      {"not found", {404, 9, "", "", ""}, 0, AnswerKind::Refused},
      {"forbidden", {403, 9, "", "", ""}, 400, AnswerKind::Refused},
      {"a server error", {503, 9, "", "", ""}, 400, AnswerKind::TryLater},
      {"no content", {204, 0, "", "", ""}, 0, AnswerKind::TryLater},
      {"a redirect not followed", {302, 0, "", "", ""}, 0, AnswerKind::TryLater},
      {"the video said to be JSON", {200, 1000, "", "\"e1\"", "", "application/json"}, 0, AnswerKind::NotVideo},
      {"the rest said to be a page",
       {206, 600, "bytes 400-999/1000", "\"e1\"", "", "text/html"},
       400,
       AnswerKind::NotVideo},
      {"an error page said to be one", {404, 9, "", "", "", "text/html"}, 0, AnswerKind::Refused},
  };
  // An error status outweighs the content type: a 404 of text/html is Refused, while a 200 or 206
  // that names a page or JSON is NotVideo. To continue, a 206 has to start at the offset, end at
  // byte 999, give 1000 as the total and carry at least one validator, with none that differs.
  for (const auto& c : cases) EXPECT_EQ(JudgeAnswer(c.head, c.offset, kOrigin), c.kind) << c.name;
}

// This settles the length of a whole answer that came without one: asking from byte 1000 on must
// bring a 416 that names 1000 as the size. A bare 416 leaves the size open and confirms nothing.
TEST(ServerAnswer, OnlyANothingThereAtTheEndConfirmsALength) {
  EXPECT_TRUE(ConfirmsLength({416, -1, "bytes */1000", "", ""}, 1000));
  EXPECT_FALSE(ConfirmsLength({416, -1, "bytes */2000", "", ""}, 1000)) << "the file is longer";
  EXPECT_FALSE(ConfirmsLength({416, -1, "", "", ""}, 1000));
  EXPECT_FALSE(ConfirmsLength({206, -1, "bytes 1000-1999/2000", "", ""}, 1000)) << "the rest is there";
  EXPECT_FALSE(ConfirmsLength({200, -1, "", "", ""}, 1000));
}

TEST(ServerAnswer, OriginOfAWholeFile) {
  const AnswerHead head{200, 5368709120, "", "\"e1\"", "date"};
  // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(OriginOf(head, "http://h/a"), (TransferOrigin{"http://h/a", "\"e1\"", "date", 5368709120}));
  // An unknown length stays -1, a total that ParseOrigin refuses to read.
  EXPECT_EQ(OriginOf({200, -1, "", "", ""}, "http://h/a").total, -1);
}

}  // namespace
