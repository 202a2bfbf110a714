// The three request routines against loopback services: answer files,
// cookies, bytes as received, bounded waits, the protocols and the size cap.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "net/http_client.h"
#include "store/documents.h"
#include "tests/net/test_service.h"

namespace {

// A plain service with answers of its own: cookies set and echoed, raw bytes.
class EchoServer {
 public:
  EchoServer() {
    server_.Get("/login1", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "sid=one; Path=/");
      response.headers.emplace("Set-Cookie", "extra=x; Path=/");
      response.set_content("{}", "application/json");
    });
    server_.Get("/login2", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "sid=two; Path=/");
      response.set_content("{}", "application/json");
    });
    server_.Get("/cookies", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Set-Cookie", "sid=intruder; Path=/");
      response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    server_.Get("/bytes", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(AllBytes(), "application/octet-stream");
    });
    server_.Get("/stream", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 4096) {
          sink.done();
        } else {
          sink.write(std::string(512, 'p').data(), 512);
        }
        return true;
      });
    });
    server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("Content-Type") + "\n" + request.body, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~EchoServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Every byte value, then Chinese text in UTF-8.
  static std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "班级列表";
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

class HttpClientTest : public ::testing::Test {
 protected:
  std::string Answer(const std::string& url, int cookieMode) {
    std::string body;
    HttpGetToFile(url, folder.File("answer.txt"), cookieMode, &body);
    return body;
  }

  TempFolder folder;
  EchoServer echo;
};

TEST_F(HttpClientTest, UnreachableHostReturnsZeroAndLeavesAnEmptyAnswerFile) {
  const std::string file = folder.File("user.txt");
  WriteBytes(file, "an earlier answer");
  std::string body = "stale";
  const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/account/login";
  HttpGetToFile(url, file, kCookieModeStore, &body);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadBytes(file), "");
  EXPECT_EQ(body, "");
}

TEST_F(HttpClientTest, LoginCookiesAreSentAfterwardsAndASecondLoginReplacesThem) {
  Answer(echo.Url("/login1"), kCookieModeStore);
  const std::string first = Answer(echo.Url("/cookies"), kCookieModeSend);
  EXPECT_NE(first.find("sid=one"), std::string::npos) << first;
  EXPECT_NE(first.find("extra=x"), std::string::npos) << first;
  // What a sending request receives is not kept.
  EXPECT_EQ(Answer(echo.Url("/cookies"), kCookieModeSend), first);

  Answer(echo.Url("/login2"), kCookieModeStore);
  EXPECT_EQ(Answer(echo.Url("/cookies"), kCookieModeSend), "sid=two");

  // A storing request that receives nothing leaves the store empty.
  Answer("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", kCookieModeStore);
  EXPECT_EQ(Answer(echo.Url("/cookies"), kCookieModeSend), "");
}

TEST_F(HttpClientTest, AnswerIsStoredScrambledWithHighBytesUnchanged) {
  const std::string sent = EchoServer::AllBytes();
  const std::string body = Answer(echo.Url("/bytes"), kCookieModeSend);
  const std::string stored = ReadBytes(folder.File("answer.txt"));
  EXPECT_EQ(body, sent);
  ASSERT_EQ(stored.size(), sent.size());
  EXPECT_EQ(ScrambleText(stored), sent);
  for (size_t i = 0; i < sent.size(); ++i) {
    if (static_cast<unsigned char>(sent[i]) >= 0x80) {
      EXPECT_EQ(stored[i], sent[i]) << "byte " << i;
    }
  }
  EXPECT_NE(stored.substr(0, 128), sent.substr(0, 128));
}

TEST_F(HttpClientTest, PostSendsTheFieldsAsGiven) {
  const std::string fields = "{\"content\": \"播放失败 \", \"contact\": \"a&b=c\"}";
  std::string body;
  HttpPostToFile(echo.Url("/echo"), fields, folder.File("feedback.txt"), kCookieModeSend, &body);
  EXPECT_EQ(body, "application/x-www-form-urlencoded\n" + fields);
  EXPECT_EQ(ScrambleText(ReadBytes(folder.File("feedback.txt"))), body);
}

TEST_F(HttpClientTest, DownloadStoresTheBodyUnchanged) {
  const std::string file = folder.File("teacherphoto");
  HttpDownloadToFile(echo.Url("/bytes"), file);
  EXPECT_EQ(ReadBytes(file), EchoServer::AllBytes());
}

TEST_F(HttpClientTest, DownloadLargerThanTheCapLeavesAnEmptyFile) {
  const std::string file = folder.File("teacherphoto");
  for (const char* path : {"/bytes", "/stream"}) {  // with a length, and streamed without one
    WriteBytes(file, "old picture");
    HttpDownloadToFile(echo.Url(path), file, 200);
    EXPECT_EQ(ReadBytes(file), "") << path;
  }
  HttpDownloadToFile(echo.Url("/stream"), file, 4096);
  EXPECT_EQ(ReadBytes(file), std::string(4096, 'p'));
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  const std::string secret = folder.File("secret");
  WriteBytes(secret, "not for the service");
  const std::string file = folder.File("teacherphoto");
  HttpDownloadToFile("file://" + secret, file);
  EXPECT_EQ(ReadBytes(file), "");
  EXPECT_EQ(Answer("file://" + secret, kCookieModeSend), "");
}

class FaultyServiceTest : public HttpClientTest {
 protected:
  void SetUp() override { SetHttpWaitLimits({.connectSeconds = 5, .stallSeconds = 2}); }
  void TearDown() override { SetHttpWaitLimits({}); }

  // Fetches the test clip while the service shows `fault`.
  std::string Fetch(void (*fault)(FaultPlan&)) {
    FaultPlan plan;
    fault(plan);
    school.service().faults().Set(plan);
    WriteBytes(folder.File("answer.txt"), "an earlier answer");
    return Answer(school.base() + "/media/clip.bin", kCookieModeSend);
  }

  TestService school;
};

TEST_F(FaultyServiceTest, ServiceThatNeverAnswersIsGivenUp) {
  EXPECT_EQ(Fetch([](FaultPlan& p) { p.hang = true; }), "");
  EXPECT_EQ(ReadBytes(folder.File("answer.txt")), "");
}

TEST_F(FaultyServiceTest, BodyCutShortLeavesAnEmptyAnswer) {
  EXPECT_EQ(Fetch([](FaultPlan& p) { p.dropHalf = true; }), "");
  EXPECT_EQ(ReadBytes(folder.File("answer.txt")), "");
}

TEST_F(FaultyServiceTest, ErrorStatusKeepsItsBody) {
  const std::string body = Fetch([](FaultPlan& p) { p.status = 503; });
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(ScrambleText(ReadBytes(folder.File("answer.txt"))), body);
}

TEST_F(FaultyServiceTest, SlowButSteadyServiceIsWaitedFor) {
  EXPECT_EQ(Fetch([](FaultPlan& p) { p.bandwidth = 4000; }), ClipBytes());
}

TEST_F(FaultyServiceTest, AnAnswerThatTricklesEndsAtTheRequestDeadline) {
  // A byte every 100 ms never stalls; the whole request still has its bound.
  SetHttpWaitLimits({.connectSeconds = 5, .stallSeconds = 2, .requestSeconds = 2});
  EXPECT_EQ(Fetch([](FaultPlan& p) { p.bandwidth = 10; }), "");
  EXPECT_EQ(ReadBytes(folder.File("answer.txt")), "");
}

TEST_F(FaultyServiceTest, TheAnswerFileIsTheUsersAloneAndALinkPlantedThereIsNotFollowed) {
  const std::string victim = folder.File("victim.txt");
  WriteBytes(victim, "not the program's");
  const std::string answer = folder.File("answer.txt");
  std::filesystem::remove(answer);
  std::filesystem::create_symlink(victim, answer);
  EXPECT_EQ(Answer(school.base() + "/media/clip.bin", kCookieModeSend), ClipBytes());
  EXPECT_EQ(ReadBytes(victim), "not the program's");
  EXPECT_FALSE(std::filesystem::is_symlink(answer));
  EXPECT_EQ(std::filesystem::status(answer).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
