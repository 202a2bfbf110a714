// The range reader against the demo school service and a service of
// redirects: a whole body and ranges with their validator, redirects within
// the bound followed and carrying the range, others refused without asking
// where they point, a stall given up, and a stop from another thread that
// ends a wait for the school or a pause. And the readers of head lines it
// builds on.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/http_client.h"
#include "net/http_head.h"
#include "net/range_reader.h"
#include "tests/net/test_service.h"

namespace {

// What one read handed over.
struct Received {
  RangeEnd end = RangeEnd::Broken;
  std::vector<std::string> lines;
  std::vector<long> heads;  // the statuses onHead was given
  std::string body;
};

// Answers "/hop/N" with a redirect to "/hop/N-1" and "/hop/0" with one to
// `target`; "/to?url=U" with one to U. Each redirect has a body of its own.
class RedirectServer {
 public:
  explicit RedirectServer(std::string target) : target_(std::move(target)) {
    server_.Get(R"(/hop/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      const int hop = std::stoi(request.matches[1]);
      Move(request, response, hop == 0 ? target_ : "/hop/" + std::to_string(hop - 1));
    });
    server_.Get("/to", [](const httplib::Request& request, httplib::Response& response) {
      Move(request, response, request.get_param_value("url"));
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~RedirectServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  static void Move(const httplib::Request& request, httplib::Response& response, const std::string& location) {
    const_cast<httplib::Ranges&>(request.ranges).clear();  // the library would answer a range of "moved" itself
    response.status = 302;
    response.set_header("Location", location);
    response.set_content("moved", "text/plain");
  }

  const std::string target_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

class RangeReaderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    school_.service().faults().Set({});  // releases a held answer
    SetHttpWaitLimits({});
  }

  Received Read(RangeReader& reader, const RangeRequest& request) {
    Received received;
    RangeSink sink{.onHeaderLine =
                       [&](std::string_view line) {
                         received.lines.emplace_back(line);
                         return true;
                       },
                   .onHead =
                       [&](long status) {
                         received.heads.push_back(status);
                         return true;
                       },
                   .onBody =
                       [&](std::string_view bytes) {
                         received.body.append(bytes);
                         return true;
                       }};
    received.end = reader.Read(request, sink);
    return received;
  }
  Received Read(const RangeRequest& request) {
    RangeReader reader;
    return Read(reader, request);
  }
  std::string Clip() const { return school_.base() + "/media/clip.bin"; }
  int ClipRequests() {
    int count = 0;
    for (const Json::Value& entry : school_.service().log().Entries()) {
      count += entry["path"].asString() == "/media/clip.bin";
    }
    return count;
  }
  // The value of `name` in the head of the answer `received` ends with.
  static std::string Header(const Received& received, std::string_view name) {
    std::string value;
    for (const std::string& line : received.lines) {
      if (StatusLineCode(line)) value.clear();
      if (const auto found = HeaderValue(line, name)) value = *found;
    }
    return value;
  }

  TestService school_;
};

TEST_F(RangeReaderTest, ReadsTheWholeBodyOrTheRangeTheValidatorAllows) {
  const Received whole = Read({.url = Clip()});
  ASSERT_EQ(whole.end, RangeEnd::Whole);
  EXPECT_EQ(whole.heads, std::vector<long>{200});
  EXPECT_TRUE(whole.body == ClipBytes());
  EXPECT_EQ(whole.lines.back(), "\r\n");
  const std::string etag = Header(whole, "ETag");
  ASSERT_FALSE(etag.empty());

  const struct {
    std::uint64_t offset;
    std::string validator;
    long status;
    size_t from;  // where the body begins in the clip
  } cases[] = {{600, "", 206, 600}, {600, etag, 206, 600}, {999, etag, 206, 999}, {600, "\"another\"", 200, 0}};
  for (const auto& c : cases) {
    const Received part = Read({.url = Clip(), .offset = c.offset, .validator = c.validator});
    EXPECT_EQ(part.end, RangeEnd::Whole) << c.offset << c.validator;
    EXPECT_EQ(part.heads, std::vector<long>{c.status}) << c.offset << c.validator;
    EXPECT_TRUE(part.body == ClipBytes().substr(c.from)) << c.offset << c.validator;
    if (c.status == 206) {
      EXPECT_EQ(Header(part, "Content-Range"), "bytes " + std::to_string(c.offset) + "-999/1000");
    }
  }
}

TEST_F(RangeReaderTest, FollowsRedirectsWithinTheBoundAndRefusesOthersWithoutAskingThem) {
  RedirectServer redirects(Clip());
  const TempFolder folder;
  WriteBytes(folder.File("secret"), "not for the school");
  const struct {
    std::string path;
    std::uint64_t offset;
    RangeEnd end;
  } cases[] = {
      {"/hop/0", 0, RangeEnd::Whole},                                          // one redirect
      {"/hop/" + std::to_string(kMaxRangeRedirects - 1), 0, RangeEnd::Whole},  // the most followed
      {"/hop/1", 600, RangeEnd::Whole},                                        // the range goes along
      {"/hop/" + std::to_string(kMaxRangeRedirects), 0, RangeEnd::Refused},
      {"/to?url=file://" + folder.File("secret"), 0, RangeEnd::Refused},
      {"/to?url=ftp://127.0.0.1/media/clip.bin", 0, RangeEnd::Refused},
      {"/to?url=https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 0, RangeEnd::Broken},  // https is allowed
  };
  for (const auto& c : cases) {
    const int asked = ClipRequests();
    const Received received = Read({.url = redirects.Url(c.path), .offset = c.offset});
    EXPECT_EQ(received.end, c.end) << c.path;
    if (c.end == RangeEnd::Whole) {
      EXPECT_EQ(received.heads, std::vector<long>{c.offset > 0 ? 206 : 200}) << c.path;
      EXPECT_TRUE(received.body == ClipBytes().substr(c.offset)) << c.path;
      EXPECT_EQ(ClipRequests(), asked + 1) << c.path;
    } else {
      EXPECT_TRUE(received.heads.empty()) << c.path;
      EXPECT_EQ(received.body, "") << c.path;
      EXPECT_EQ(ClipRequests(), asked) << c.path;
    }
  }
  EXPECT_EQ(Read({.url = "file://" + folder.File("secret")}).end, RangeEnd::Refused);
}

TEST_F(RangeReaderTest, ACallbackThatSaysNoEndsTheRead) {
  for (const bool atHead : {true, false}) {
    int bodies = 0;
    RangeSink sink{.onHead = [&](long) { return !atHead; },
                   .onBody =
                       [&](std::string_view) {
                         ++bodies;
                         return false;
                       }};
    RangeReader reader;
    EXPECT_EQ(reader.Read({.url = Clip()}, sink), RangeEnd::Broken) << atHead;
    EXPECT_EQ(bodies, atHead ? 0 : 1) << atHead;
  }
}

TEST_F(RangeReaderTest, ASchoolThatStopsSendingIsGivenUpAfterTheStallLimit) {
  SetHttpWaitLimits({.connectSeconds = 5, .stallSeconds = 1});
  const struct {
    const char* name;
    FaultPlan plan;
    size_t bytes;  // the body handed over before the stall
  } cases[] = {{"no answer", {.path = "/media/", .hang = true}, 0},
               {"a stalled body", {.path = "/media/", .stallAfter = 500}, 500}};
  for (const auto& c : cases) {
    school_.service().faults().Set(c.plan);
    const Received received = Read({.url = Clip()});
    EXPECT_EQ(received.end, RangeEnd::Broken) << c.name;
    EXPECT_TRUE(received.body == ClipBytes().substr(0, c.bytes)) << c.name;
  }
}

// The stall limit is far off here: only Stop ends the wait.
TEST_F(RangeReaderTest, StopFromAnotherThreadEndsAWaitForTheSchoolOrAPause) {
  SetHttpWaitLimits({.connectSeconds = 15, .stallSeconds = 3600});
  school_.service().faults().Set({.path = "/media/", .stallAfter = 500});
  RangeReader reader;
  std::atomic<bool> started{false};
  RangeSink sink{.onBody = [&](std::string_view) {
    started = true;
    return true;
  }};
  std::future<RangeEnd> read = std::async(std::launch::async, [&] { return reader.Read({.url = Clip()}, sink); });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  reader.Stop();
  // The bound only keeps a broken reader from hanging the test.
  ASSERT_EQ(read.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(read.get(), RangeEnd::Stopped);
  // A stopped reader asks nothing more.
  const int asked = ClipRequests();
  EXPECT_EQ(Read(reader, {.url = Clip()}).end, RangeEnd::Stopped);
  EXPECT_EQ(ClipRequests(), asked);

  RangeReader pausing;
  std::future<bool> pause = std::async(std::launch::async, [&] { return pausing.Pause(std::chrono::hours(1)); });
  pausing.Stop();
  ASSERT_EQ(pause.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_FALSE(pause.get());
}

TEST(HttpHeadLines, StatusLinesAndHeaderValues) {
  EXPECT_EQ(StatusLineCode("HTTP/1.1 206 Partial Content\r\n"), 206);
  EXPECT_EQ(StatusLineCode("HTTP/2 302\r\n"), 302);
  for (const char* other : {"Location: /x\r\n", "HTTP/1.1\r\n", "HTTP/1.1 2x6 Odd\r\n", "\r\n"}) {
    EXPECT_EQ(StatusLineCode(other), std::nullopt) << other;
  }
  const struct {
    const char* line;
    std::optional<std::string_view> value;
  } cases[] = {{"Content-Range: bytes 0-9/10\r\n", "bytes 0-9/10"},
               {"content-range:bytes 0-9/10 \n", "bytes 0-9/10"},
               {"Content-Range:\r\n", ""},
               {"Content-Range-X: 1\r\n", std::nullopt},
               {"X-Content-Range: 1\r\n", std::nullopt},
               {"Content-Rang: 1\r\n", std::nullopt},
               {"HTTP/1.1 200 OK\r\n", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(HeaderValue(c.line, "Content-Range"), c.value) << c.line;
}

}  // namespace
