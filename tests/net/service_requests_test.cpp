// The service requests: URLs, answer files and cookie modes of the table,
// encoding of values, and judging an answer.
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "net/service_hosts.h"
#include "net/service_requests.h"
#include "store/documents.h"
#include "store/encoding.h"
#include "tests/net/test_service.h"

namespace {

// Checks the service requests in three stages: the URL, answer file and cookie mode that the
// builders produce, the sending of a request to a running TestService, and the judging of the
// answer. Builders take the host from process-wide settings, so a test calls UseApiHost before
// building a request, and TearDown restores the earlier hosts. Tests that send redirect answerFile
// into a temporary folder first, because SendServiceRequest writes the answer there.
class ServiceRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = GetServiceHosts();
    SetProgramCodePage("UTF-8");
  }
  void TearDown() override { SetServiceHosts(saved); }

  // Sets all three addresses from one host. A failed ASSERT in here leaves only this helper, and
  // the calling test goes on.
  void UseApiHost(const std::string& host) { ASSERT_TRUE(SetServiceHosts({host, host, host + "/"})); }

  ServiceHosts saved;
};

TEST_F(ServiceRequestsTest, EveryRequestOfTheTable) {
  // The closing slash is given on purpose: the URLs below must not contain a double slash after
  // the port.
  UseApiHost("http://school.test:81/");
  struct Case {
    ServiceRequest request;
    const char* url;
    const char* answerFile;
    int cookieMode;
  };
  const Case cases[] = {
      {LoginRequest("zhangsan", "qelo2024"), "http://school.test:81/account/login?username=zhangsan&pwd=qelo2024",
       "user.txt", kCookieModeStore},
      {ClassListRequest(), "http://school.test:81/study/course/courseList", "classes.txt", kCookieModeSend},
      {AgreementRequest("4021"), "http://school.test:81/study/isprotocol?myclassid=4021", "baoguoxieyiqueren.txt",
       kCookieModeSend},
      {CourseDetailRequest("3011"), "http://school.test:81/study/course/detail/3011", "currentclass.txt",
       kCookieModeSend},
      {DownloadPermissionRequest("010101010101", "52", "3011"),
       "http://school.test:81/study/downlog?machine=pc&code=010101010101&dcourseid=52&myclassid=3011",
       "downloadverify.txt", kCookieModeSend},
      {PlayVerifyRequest("3011"), "http://school.test:81/study/study/isbuy?myclassid=3011", "playremoteverify.txt",
       kCookieModeSend},
      {StudyLogRequest("52", 301), "http://school.test:81/study/addlog?dcourseid=52&Time=301", "userverify.txt",
       kCookieModeSend},
      {FeedbackRequest("{}"), "http://school.test:81/study/feedback/add", "feedback.txt", kCookieModeSend},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.request.url, c.url);
    EXPECT_EQ(c.request.answerFile, c.answerFile) << c.url;
    EXPECT_EQ(c.request.cookieMode, c.cookieMode) << c.url;
    // Feedback is the one request of the table sent as a POST; the others carry their values in
    // the URL.
    EXPECT_EQ(c.request.post, c.request.answerFile == "feedback.txt") << c.url;
  }
}

TEST_F(ServiceRequestsTest, ValuesArePercentEncodedAsUtf8) {
  UseApiHost("http://h");
  // Each byte is encoded on its own, so the three UTF-8 bytes of 张 become %E5%BC%A0. A space
  // becomes %20, not a plus sign, and a real plus becomes %2B.
  EXPECT_EQ(LoginRequest("张 三&x=1", "p@ss w%rd+&=#?/").url,
            "http://h/account/login?username=%E5%BC%A0%20%E4%B8%89%26x%3D1&pwd=p%40ss%20w%25rd%2B%26%3D%23%3F%2F");
  // An encoded slash keeps the id within one path segment, so it cannot lead to another path.
  EXPECT_EQ(CourseDetailRequest("1/../2").url, "http://h/study/course/detail/1%2F..%2F2");
  // These are the characters that RFC 3986 calls unreserved; they pass unchanged.
  EXPECT_EQ(PercentEncode("Az09-._~"), "Az09-._~");
}

TEST_F(ServiceRequestsTest, SpecialCharactersInNameAndPasswordArriveIntact) {
  TestService school;
  UseApiHost(school.base());
  TempFolder folder;
  ServiceRequest login = LoginRequest("张 三&x=1", "p@ss w%rd+&=#?/中");
  login.answerFile = folder.File(login.answerFile);
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(login, answer));
  EXPECT_TRUE(IsServiceSuccess(answer)) << answer.toStyledString();
  EXPECT_EQ(answer["list"]["userId"].asInt(), 1);
  // The service is new, so entry 0 of its log is this login, with the parameters as the service
  // decoded them.
  const Json::Value params = school.service().log().Entries()[0]["params"];
  EXPECT_EQ(params["username"].asString(), "张 三&x=1");
  EXPECT_EQ(params["pwd"].asString(), "p@ss w%rd+&=#?/中");
  // Exactly two: the "&x=1" within the name must not arrive as a third parameter.
  EXPECT_EQ(params.size(), 2u);
}

TEST_F(ServiceRequestsTest, HostWhoseSchemeIsInCapitalsIsReached) {
  TestService school;
  const std::string base = school.base();
  ASSERT_EQ(base.rfind("http://", 0), 0u);
  UseApiHost("HTTP://" + base.substr(7));
  TempFolder folder;
  ServiceRequest login = LoginRequest("plain", "secret");
  login.answerFile = folder.File(login.answerFile);
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(login, answer));
  EXPECT_TRUE(IsServiceSuccess(answer)) << answer.toStyledString();
  // The user number shows that this is the account "plain"; the login in the test above gets 1.
  EXPECT_EQ(answer["list"]["userId"].asInt(), 2);
}

TEST_F(ServiceRequestsTest, AnswerIsJudgedFromTheBodyAndStillSavedScrambled) {
  TestService school;
  UseApiHost(school.base());
  TempFolder folder;
  ServiceRequest login = LoginRequest("plain", "secret");
  login.answerFile = folder.File(login.answerFile);
  Json::Value answer;
  ASSERT_TRUE(SendServiceRequest(login, answer));
  Json::Value stored;
  // 0 means that the file was read. Reading it back must give the document that the caller
  // received, so both come from the same answer.
  EXPECT_EQ(ReadResponseDocument(login.answerFile, stored), 0);
  EXPECT_EQ(stored, answer);

  ServiceRequest feedback =
      FeedbackRequest("{\"content\": \"播放失败 \", \"contact\": \"\", \"dperationSystem\": \"win8\"}");
  feedback.answerFile = folder.File(feedback.answerFile);
  // Reuses answer, so the success checked next has to come from the feedback, whose document
  // replaces that of the login.
  ASSERT_TRUE(SendServiceRequest(feedback, answer));
  EXPECT_TRUE(IsServiceSuccess(answer));
  // The space at the end of the text must survive the way to the service.
  EXPECT_EQ(school.service().Feedback()[0]["feedback"]["content"].asString(), "播放失败 ");
}

TEST_F(ServiceRequestsTest, EmptyOrUnreadableAnswerLeavesTheDocumentUnchanged) {
  Json::Value answer;
  // Starts as a success, so a body that fails to parse but still touched the document would show
  // in the comparison.
  answer["s"] = kServiceSuccess;
  const Json::Value before = answer;
  for (const char* body : {"", "{\"s\": 10006, \"list\": [", "<html>busy</html>"}) {
    EXPECT_FALSE(ParseServiceAnswer(body, answer)) << body;
    EXPECT_EQ(answer, before) << body;
  }
  // A refusal is readable JSON too: parsing succeeds and replaces the document, whatever its
  // status says.
  EXPECT_TRUE(ParseServiceAnswer("{\"s\": 10003, \"msg\": \"在别处登录\"}", answer));
  EXPECT_EQ(answer["msg"].asString(), "在别处登录");

  // Nothing listens on this port, so the request fails before there is an answer to parse.
  UseApiHost("http://127.0.0.1:" + std::to_string(ClosedPort()));
  TempFolder folder;
  ServiceRequest log = StudyLogRequest("52", 10);
  log.answerFile = folder.File(log.answerFile);
  EXPECT_FALSE(SendServiceRequest(log, answer));
  // Still the 10003 parsed above: a failed request leaves the caller's document alone.
  EXPECT_EQ(answer["s"].asInt(), 10003);
}

// Three separate questions: whether the text is JSON, whether "s" is a number, and whether that
// number is 10006. So 10005 is an answer but no success, and "10006" as text is neither.
TEST_F(ServiceRequestsTest, SuccessIsTheNumber10006AndAnAnswerHasANumber) {
  const struct {
    const char* text;
    bool success;
    bool answer;
  } cases[] = {
      {R"({"s": 10006})", true, true},  {R"({"s": 10006.0})", true, true},
      {R"({"s": 10005})", false, true}, {R"({"s": "10006"})", false, false},
      {R"({"s": true})", false, false}, {R"({"list": {}})", false, false},
      {R"([10006])", false, false},     {"null", false, false},
  };
  for (const auto& c : cases) {
    Json::Value answer;
    // Even null and a bare array parse, so the two checks below have to cope with documents that
    // are no objects.
    ASSERT_TRUE(ParseServiceAnswer(c.text, answer)) << c.text;
    EXPECT_EQ(IsServiceSuccess(answer), c.success) << c.text;
    EXPECT_EQ(IsServiceAnswer(answer), c.answer) << c.text;
  }
}

}  // namespace
