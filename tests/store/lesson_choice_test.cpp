// Which stream of a lesson plays, and which lesson is previous or next.
#include "store/lesson_choice.h"

#include <gtest/gtest.h>

#include "store/documents.h"

namespace {

TEST(ClarityUrlKey, PicksTheStreamOfTheClarityOrOfTheDefault) {
  const struct {
    const char* clarity;
    const char* defaultClarity;
    const char* key;
  } cases[] = {
      {"0", "1", "url0"}, {"1", "0", "url1"}, {"2", "1", "url2"}, {"-1", "1", "url1"}, {"-1", "2", "url2"},
      {"-1", "", ""},     {"-1", "-1", ""},   {"3", "1", ""},     {"", "1", ""},       {"-1", "01", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ClarityUrlKey(c.clarity, c.defaultClarity), c.key) << c.clarity;
}

TEST(DownloadClarity, TheDefaultWhenItsStreamIsThereElseTheBestThereIs) {
  const struct {
    const char* record;
    const char* preferred;
    const char* clarity;
  } cases[] = {
      {R"({"url0":"a","url1":"b","url2":"c"})", "2", "2"},
      {R"({"url0":"a","url1":"","url2":"c"})", "1", "0"},  // no high definition: standard
      {R"({"url2":"c"})", "1", "2"},
      {R"({"url0":"a","url1":"b"})", "2", "1"},
      {R"({"url1":7,"url2":"c"})", "1", "2"},  // a stream that is no text counts as none
      {R"({})", "1", "1"},                     // nothing to download: the default stays
      {R"({"url1":"b"})", "9", "9"},           // no clarity: left to the caller
  };
  for (const auto& c : cases) {
    Json::Value record;
    ASSERT_TRUE(ParseDocumentText(c.record, record)) << c.record;
    EXPECT_EQ(DownloadClarity(record, c.preferred), c.clarity) << c.record << " " << c.preferred;
  }
}

TEST(NeighbourLesson, WalksThePlaylistAndStopsAtItsEnds) {
  Json::Value playlist;
  ASSERT_TRUE(ParseDocumentText(
      R"([{"courseid":"1"},{"courseid":"2"},{"courseid":"3"},{"courseid":"2","coursename":"twice"}])", playlist));
  const auto courseOf = [](const std::optional<Json::Value>& lesson) {
    return lesson ? (*lesson)["courseid"].asString() : std::string("none");
  };
  const struct {
    const char* current;
    int step;
    const char* expected;
  } cases[] = {{"1", -1, "none"}, {"1", 1, "2"},    {"2", -1, "1"}, {"2", 1, "3"},  // the first "2" counts
               {"3", 1, "2"},     {"9", 1, "none"}, {"", 1, "none"}};
  for (const auto& c : cases) {
    EXPECT_EQ(courseOf(NeighbourLesson(playlist, c.current, c.step)), c.expected) << c.current << " " << c.step;
  }
  EXPECT_EQ(courseOf(NeighbourLesson(Json::Value("x"), "1", 1)), "none");
  EXPECT_EQ(courseOf(NeighbourLesson(playlist, "3", 1)), "2");  // the repeated lesson after "3"
}

}  // namespace
