// What the program log learns of a login whose requests fail: each failure
// with its request's address, and never the password, the session cookie or
// a token, however the request carried them (the login's query, the cookie
// header, a media address's query).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/log.h"
#include "login/online_login.h"
#include "net/http_client.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/encoding.h"
#include "tests/support/program_sandbox.h"

namespace {

// The account of the test service whose password has every character a
// query escapes.
constexpr const char* kName = "张 三&x=1";
constexpr const char* kPassword = "p@ss w%rd+&=#?/中";
constexpr const char* kToken = "T0KEN-7f3a9c";

// The value of the session cookie in a Cookie header "ORVIKSID=...".
std::string SessionIdOf(const std::string& cookies) {
  const std::string name = "ORVIKSID=";
  const size_t at = cookies.find(name);
  if (at == std::string::npos) return "";
  const size_t start = at + name.size();
  return cookies.substr(start, cookies.find(';', start) - start);
}

// One test in this program: the log's place is fixed by its first line.
TEST(LogPrivacy, FailedRequestsOfALoginAreLoggedWithoutPasswordCookieOrToken) {
  TempFolder state;
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  setenv("ORVIK_LOG", "debug", 1);  // every line the program writes
  SetProgramCodePage("UTF-8");
  ProgramSandbox sandbox;
  const std::string base = sandbox.service().base();
  Faults& faults = sandbox.service().service().faults();
  AppSession& session = AppSession::Instance();

  // The login answered with an error status, then accepted with the class
  // list failing, which is asked with the session cookie.
  faults.Set({.path = "/account/login", .status = 500, .times = 1});
  EXPECT_EQ(LogInOnline(session, {kName, kPassword, true}).result, OnlineLoginResult::Refused);
  faults.Set({.path = "/study/course/courseList", .status = 503, .times = 1});
  EXPECT_EQ(LogInOnline(session, {kName, kPassword, true}).result, OnlineLoginResult::NoClassList);
  const Json::Value asked = sandbox.service().service().log().Entries();
  ASSERT_FALSE(asked.empty());
  const std::string sessionId = SessionIdOf(asked[asked.size() - 1]["cookies"].asString());
  ASSERT_FALSE(sessionId.empty());

  // A request cut off with the cookie, and a picture whose address carries
  // a token and the session id.
  faults.Set({.path = "/study/course/detail/", .reset = true, .times = 1});
  Json::Value answer;
  EXPECT_FALSE(SendServiceRequest(CourseDetailRequest("3011"), answer));
  HttpDownloadToFile(base + "/media/none.jpg?token=" + kToken + "&sid=" + sessionId, sandbox.WorkFile("cover.jpg"));
  unsetenv("XDG_STATE_HOME");

  const std::string log = ReadBytes(LogFilePath());
  for (const std::string& failure : {"warning net: GET " + base + "/account/login: HTTP 500\n",
                                     "warning net: GET " + base + "/study/course/courseList: HTTP 503\n",
                                     "warning net: GET " + base + "/study/course/detail/3011: ",
                                     "warning net: GET " + base + "/media/none.jpg: HTTP 404\n"}) {
    EXPECT_NE(log.find(failure), std::string::npos) << failure << " not in:\n" << log;
  }
  for (const std::string& secret : {std::string(kPassword), PercentEncode(kPassword), std::string("pwd="), sessionId,
                                    std::string("ORVIKSID"), std::string(kToken)}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
  }
}

}  // namespace
