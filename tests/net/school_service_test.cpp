// The demo school service, asked by a client of its own: logins and
// sessions, the answers of the fixture, media ranges, faults, the executable.
#include <gtest/gtest.h>

#include <httplib.h>
#include <json/reader.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/net/test_service.h"

namespace {

// Runs the school service inside the test process and questions it over HTTP; two tests stand
// apart, one calling WrongTypes directly and one starting the built executable. A fixture test
// gets a service and client of its own, usually logs in first, carries the session cookie along
// and judges the "s" member of the JSON body rather than the HTTP status. Faults are posted to
// /control/faults, and one without "times" holds until another replaces it or a DELETE clears it,
// so the order of posts matters. Text that does not parse becomes the string "unparsable", which
// the fault tests compare against.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) return Json::Value("unparsable");
  return value;
}

class SchoolServiceTest : public ::testing::Test {
 protected:
  SchoolServiceTest() : client("127.0.0.1", school.port()) {}

  // Logs in and returns the session cookie ("ORVIKSID=..."), or "".
  std::string Login(const std::string& name, const std::string& password, int* status = nullptr) {
    // Name and password are encoded one by one, so an & or = inside them cannot split the query.
    const auto result =
        client.Get("/account/login?" + httplib::detail::encode_query_param("username") + "=" +
                   httplib::detail::encode_query_param(name) + "&pwd=" + httplib::detail::encode_query_param(password));
    // Without an answer *status keeps the caller's value, so callers preset it to a number that no
    // case expects.
    if (!result) return "";
    if (status) *status = Parse(result->body)["s"].asInt();
    const std::string cookie = result->get_header_value("Set-Cookie");
    // Keeps only name and value: "ORVIKSID=ab; Path=/" becomes "ORVIKSID=ab". With no semicolon
    // find gives npos and the whole text stays; with no Set-Cookie header the result is "".
    return cookie.substr(0, cookie.find(';'));
  }

  // The "s" of a GET answer with the given session cookie.
  int Status(const std::string& path, const std::string& cookie) {
    // An empty cookie sends no Cookie header at all, which is a different request from one with a
    // forged session.
    const auto result = cookie.empty() ? client.Get(path) : client.Get(path, {{"Cookie", cookie}});
    // -1 means that no answer came; it equals none of the statuses the tests expect.
    return result ? Parse(result->body)["s"].asInt() : -1;
  }

  // Must stay declared before client: members are built in this order, and the constructor needs
  // the port of the running service.
  TestService school;
  httplib::Client client;
};

TEST_F(SchoolServiceTest, LoginStatuses) {
  const struct {
    const char* name;
    const char* password;
    int status;
  } cases[] = {
      {"plain", "secret", 10006},  {"张 三&x=1", "p@ss w%rd+&=#?/中", 10006},
      {"plain", "Secret", 10001},  {"plain", "", 10001},
      {"nobody", "secret", 10001},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string cookie = Login(c.name, c.password, &status);
    EXPECT_EQ(status, c.status) << c.name << " / " << c.password;
    // Checked both ways: a good login must set the session cookie, and a refused one must not.
    EXPECT_EQ(cookie.starts_with("ORVIKSID="), c.status == 10006) << c.name << " / " << c.password;
  }
  // A login without any pwd parameter is refused with the same status as a wrong password.
  EXPECT_EQ(Status("/account/login?username=plain", ""), 10001);
}

TEST_F(SchoolServiceTest, EveryOtherRequestNeedsTheSessionCookie) {
  const std::string cookie = Login("plain", "secret");
  const char* const paths[] = {
      "/study/course/courseList",        "/study/isprotocol?myclassid=21",
      "/study/course/detail/21",         "/study/downlog?machine=pc&code=AABBCCDDEEFF&dcourseid=904&myclassid=21",
      "/study/study/isbuy?myclassid=21", "/study/addlog?dcourseid=904&Time=30",
  };
  for (const char* path : paths) {
    EXPECT_EQ(Status(path, ""), 10002) << path;
    EXPECT_EQ(Status(path, "ORVIKSID=forged"), 10002) << path;
    // The session cookie stands second in the header here, so the service has to find it by name
    // and not just at the start.
    EXPECT_EQ(Status(path, "other=1; " + cookie), 10006) << path;
  }
  // Sent without a cookie: the answer must be 10002, and the next check makes sure that the
  // refused feedback was not kept either.
  const auto feedback = client.Post("/study/feedback/add", "{\"content\": \"x\"}", "application/x-www-form-urlencoded");
  EXPECT_EQ(Parse(feedback->body)["s"].asInt(), 10002);
  EXPECT_EQ(school.service().Feedback().size(), 0u);
}

TEST_F(SchoolServiceTest, JsonNestedDeeperThanTheReaderGoesIsRefusedAndTheServiceGoesOn) {
  const std::string cookie = Login("plain", "secret");
  // 1500 levels exceed the 1000 that JsonCpp readers allow by default. Past that limit JsonCpp
  // throws instead of returning false, so this takes another path than ordinary malformed text.
  const std::string deep = std::string(1500, '[') + std::string(1500, ']');
  const auto feedback = client.Post("/study/feedback/add", {{"Cookie", cookie}}, "{\"content\": " + deep + "}",
                                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(feedback);
  // The same text is refused in two ways: a study request reports 10007 in its JSON body, a
  // control request reports HTTP status 400.
  EXPECT_EQ(Parse(feedback->body)["s"].asInt(), 10007);
  const auto faults = client.Post("/control/faults", deep, "application/json");
  ASSERT_TRUE(faults);
  EXPECT_EQ(faults->status, 400);
  // The session from before the refused requests must still be good.
  EXPECT_EQ(Status("/study/course/courseList", cookie), 10006);
}

TEST_F(SchoolServiceTest, EarlierSessionIsToldOfTheLoginElsewhere) {
  const std::string first = Login("plain", "secret");
  const std::string second = Login("plain", "secret");
  // If both logins got the same session, the two statuses below could not differ.
  ASSERT_NE(first, second);
  // A replaced session gets 10003, not the 10002 of an unknown cookie, so a client can tell the
  // two apart.
  EXPECT_EQ(Status("/study/addlog?dcourseid=904&Time=300", first), 10003);
  EXPECT_EQ(Status("/study/addlog?dcourseid=904&Time=300", second), 10006);
}

TEST_F(SchoolServiceTest, AnswersFollowTheFixture) {
  const std::string cookie = Login("张 三&x=1", "p@ss w%rd+&=#?/中");
  const struct {
    const char* path;
    int status;
  } cases[] = {
      {"/study/isprotocol?myclassid=11", 10006},  // agreement accepted
      {"/study/isprotocol?myclassid=12", 10004},  // not accepted
      {"/study/isprotocol?myclassid=99", 10004},  // not bought
      {"/study/isprotocol?myclassid=abc", 10007},
      {"/study/study/isbuy?myclassid=12", 10006},
      {"/study/study/isbuy?myclassid=10", 10006},  // an edition of a bought class
      {"/study/study/isbuy?myclassid=31", 10004},
      {"/study/course/detail/99", 10005},
      {"/study/course/detail/-1", 10005},
      {"/study/downlog?machine=pc&code=AABBCCDDEEFF&dcourseid=901&myclassid=11", 10006},
      {"/study/downlog?machine=pc&code=010101010101&dcourseid=901&myclassid=11", 10004},  // other machine
      {"/study/downlog?machine=pc&code=AABBCCDDEEFF&dcourseid=903&myclassid=10", 10004},  // edition not downloadable
      {"/study/downlog?machine=pc&code=AABBCCDDEEFF&dcourseid=904&myclassid=11", 10004},  // lesson of another class
      {"/study/downlog?machine=pc&code=aabbccddeeff&dcourseid=901&myclassid=11", 10007},
      {"/study/addlog?dcourseid=901&Time=-5", 10007},
  };
  // All cases share one session, so an answer depends on the path alone and not on the cases
  // before it.
  for (const auto& c : cases) EXPECT_EQ(Status(c.path, cookie), c.status) << c.path;

  const auto classes = Parse(client.Get("/study/course/courseList", {{"Cookie", cookie}})->body);
  ASSERT_EQ(classes["list"].size(), 2u);
  EXPECT_EQ(classes["list"][0]["myClassName"].asString(), "专家组");
  EXPECT_EQ(classes["list"][0]["xieyiId"].asInt(), 0);
  EXPECT_EQ(classes["list"][1]["myClassId"].asInt(), 21);

  const auto detail = Parse(client.Get("/study/course/detail/11", {{"Cookie", cookie}})->body);
  // Follows the first class, its first teacher and the first chapter down to the lessons.
  const Json::Value& lessons = detail["list"][0]["teacherDetail"][0]["chapterList"][0]["detailList"];
  // Media of the service itself must carry the address of this run, port included, while the
  // second lesson may point to another host.
  EXPECT_EQ(detail["list"][0]["coverPic"].asString(), school.base() + "/media/clip.bin");
  EXPECT_EQ(lessons[0]["chaoqingUrl"].asString(), school.base() + "/media/clip.bin");
  EXPECT_EQ(lessons[1]["chaoqingUrl"].asString(), "http://elsewhere.example/v.mp4");
}

TEST_F(SchoolServiceTest, MediaIsServedInRanges) {
  const std::string clip = ClipBytes();
  const struct {
    const char* range;
    int status;
    const char* contentRange;
    // The slice of the clip that the body must equal. For "bytes=-5", the last five of 1000 bytes,
    // it starts at 995; for 416 a length of 0 means an empty body.
    size_t first, length;
  } cases[] = {
      {"", 200, "", 0, 1000},
      {"bytes=10-19", 206, "bytes 10-19/1000", 10, 10},
      {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=-5", 206, "bytes 995-999/1000", 995, 5},
      {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=995-5000", 206, "bytes 995-999/1000", 995, 5},
      {"bytes=1000-", 416, "bytes */1000", 0, 0},
      {"bytes=5000-6000", 416, "bytes */1000", 0, 0},
      {"bytes=0-1,5-6", 200, "", 0, 1000},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    // The empty range of the first case sends no Range header, which is the plain download.
    if (*c.range) headers.emplace("Range", c.range);
    const auto result = client.Get("/media/clip.bin", headers);
    ASSERT_TRUE(result) << c.range;
    EXPECT_EQ(result->status, c.status) << c.range;
    // A missing header reads as "", so the cases answered with 200 also check that no
    // Content-Range is sent.
    EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange) << c.range;
    EXPECT_EQ(result->body, clip.substr(c.first, c.length)) << c.range;
    if (c.status != 416) {
      EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(c.length)) << c.range;
    }
  }
  const auto whole = client.Get("/media/clip.bin");
  // Kept for the If-Range request below: only the tag of the current file lets the range count.
  const std::string etag = whole->get_header_value("ETag");
  EXPECT_FALSE(etag.empty());
  EXPECT_TRUE(whole->get_header_value("Last-Modified").ends_with(" GMT"));
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  // A range for another version of the file is answered with the whole file.
  EXPECT_EQ(client.Get("/media/clip.bin", {{"Range", "bytes=0-9"}, {"If-Range", "\"old\""}})->status, 200);
  EXPECT_EQ(client.Get("/media/clip.bin", {{"Range", "bytes=0-9"}, {"If-Range", etag}})->status, 206);
  EXPECT_EQ(client.Get("/media/missing.mp4")->status, 404);
  // %2F is an encoded slash. Decoded, the name is ../school.json, a step out of the media folder,
  // and must be answered as not found.
  EXPECT_EQ(client.Get("/media/..%2Fschool.json")->status, 404);
}

TEST_F(SchoolServiceTest, FaultsAreSetByTheControlRequest) {
  // "path" matches by its beginning, so /study/ covers the course list, and "times" 1 lets the
  // fault strike a single request.
  const auto set =
      client.Post("/control/faults", R"({"path": "/study/", "status": 503, "times": 1})", "application/json");
  ASSERT_EQ(set->status, 200) << set->body;
  EXPECT_EQ(client.Get("/study/course/courseList")->status, 503);
  // No cookie is sent, yet the HTTP status is 200, because a missing session is reported in the
  // body only.
  EXPECT_EQ(client.Get("/study/course/courseList")->status, 200);  // once only

  // Without "times" this fault stays on for the requests that follow.
  client.Post("/control/faults", R"({"malformed": true})", "application/json");
  EXPECT_EQ(Parse(client.Get("/study/course/courseList")->body), Json::Value("unparsable"));
  EXPECT_EQ(client.Get("/media/clip.bin")->body, ClipBytes());  // media is not JSON

  client.Post("/control/faults", R"({"dropHalf": true})", "application/json");
  // A body that breaks off is a failed request for httplib: the result is empty instead of holding
  // the first half.
  EXPECT_FALSE(client.Get("/media/clip.bin"));

  // A value of the wrong type and an unknown name are both refused, so a misspelt fault cannot
  // pass unnoticed.
  EXPECT_EQ(client.Post("/control/faults", R"({"hang": "yes"})", "application/json")->status, 400);
  EXPECT_EQ(client.Post("/control/faults", R"({"colour": 1})", "application/json")->status, 400);
  // Ends the dropHalf fault; the next download is complete again.
  EXPECT_EQ(client.Delete("/control/faults")->status, 204);
  EXPECT_EQ(client.Get("/media/clip.bin")->body, ClipBytes());

  const Json::Value log = Parse(client.Get("/control/log")->body);
  ASSERT_TRUE(log.isArray());
  // The last entry is the download just above, since neither the DELETE nor this reading of the
  // log is recorded.
  EXPECT_EQ(log[log.size() - 1]["path"].asString(), "/media/clip.bin");
  for (const Json::Value& entry : log) {
    EXPECT_FALSE(entry["path"].asString().starts_with("/control")) << entry["path"].asString();
  }
}

TEST_F(SchoolServiceTest, FaultsSpoilTheAnswersTheirWay) {
  // The login answer, 10001 with a message, and the media file as they come unspoiled.
  const std::string login = "/account/login?username=plain&pwd=wrong";
  // Taken before any fault is set; it gives the expected sizes below and the answer to return to
  // at the end.
  const std::string answer = client.Get(login)->body;
  // Garbage is at least 64 bytes long, otherwise as long as the real body. "bodyBytes" only pads
  // with spaces: the 1000 byte clip grows by 4000 to reach 5000, and JSON still parses, while a
  // target of 10 cuts nothing. "wrongTypes" turns the number 10001 into text and the message into
  // its length, and leaves the clip alone.
  const struct {
    const char* faults;
    int status;        // of the login answer
    size_t size;       // of the login answer's body
    bool parses;       // whether the login answer is still JSON
    std::string clip;  // the media answer's body
  } cases[] = {
      {R"({"emptyBody": true})", 200, 0, false, ""},
      {R"({"garbage": true})", 200, std::max<size_t>(answer.size(), 64), false, GarbageBytes(1000)},
      {R"({"bodyBytes": 5000})", 200, 5000, true, ClipBytes() + std::string(4000, ' ')},
      {R"({"bodyBytes": 10})", 200, answer.size(), true, ClipBytes()},
      {R"({"wrongTypes": 1})", 200, std::string(R"({"msg":24,"s":"10001"})").size(), true, ClipBytes()},
      {R"({"redirect": "file:///etc/passwd"})", 302, 0, false, ""},
  };
  for (const auto& c : cases) {
    // Each post replaces the fault before it: the padded answer parses again although garbage was
    // set just before.
    ASSERT_EQ(client.Post("/control/faults", c.faults, "application/json")->status, 200) << c.faults;
    const auto spoiled = client.Get(login);
    ASSERT_TRUE(spoiled) << c.faults;
    EXPECT_EQ(spoiled->status, c.status) << c.faults;
    EXPECT_EQ(spoiled->body.size(), c.size) << c.faults;
    EXPECT_EQ(Parse(spoiled->body) != Json::Value("unparsable"), c.parses) << c.faults;
    const auto clip = client.Get("/media/clip.bin");
    ASSERT_TRUE(clip) << c.faults;
    EXPECT_EQ(clip->body, c.clip) << c.faults;
  }
  // The redirect of the last case is still in force. httplib does not follow redirects unless told
  // to, so the 302 and its Location can be read here.
  EXPECT_EQ(client.Get(login)->get_header_value("Location"), "file:///etc/passwd");
  client.Post("/control/faults", R"({"garbage": true})", "application/json");
  EXPECT_EQ(client.Get(login)->body.front(), '\xff');  // no JSON text begins so

  client.Post("/control/faults", R"({"wrongTypes": 1})", "application/json");
  const Json::Value typed = Parse(client.Get(login)->body);
  EXPECT_EQ(typed["s"], Json::Value("10001"));
  EXPECT_TRUE(typed["msg"].isIntegral());

  // One time only, so that the request after the broken one can show the service still running.
  client.Post("/control/faults", R"({"reset": true, "times": 1})", "application/json");
  const auto reset = client.Get(login);
  ASSERT_FALSE(reset);
  EXPECT_EQ(reset.error(), httplib::Error::Read);  // no answer at all
  EXPECT_EQ(client.Get(login)->body, answer);      // once only, and the service still answers

  // A redirect must be text and the depth of wrongTypes must not be negative.
  EXPECT_EQ(client.Post("/control/faults", R"({"redirect": 3})", "application/json")->status, 400);
  EXPECT_EQ(client.Post("/control/faults", R"({"wrongTypes": -1})", "application/json")->status, 400);
}

TEST(SchoolFaults, WrongTypesChangeEveryValueDownToTheDepth) {
  Json::Value answer;
  answer["s"] = 10006;
  answer["msg"] = "好";
  answer["ok"] = true;
  answer["none"] = Json::Value();
  answer["list"][0]["id"] = 7;
  answer["list"][0]["names"][0] = "甲";

  // Depth 1 reaches the members of the top object. A list found there is not entered but replaced
  // by its number of elements.
  const Json::Value shallow = WrongTypes(answer, 1);
  EXPECT_EQ(shallow["s"], Json::Value("10006"));
  EXPECT_EQ(shallow["msg"], Json::Value(3));  // the length of the UTF-8 text
  EXPECT_EQ(shallow["ok"], Json::Value("true"));
  EXPECT_EQ(shallow["none"], Json::Value(0));
  EXPECT_EQ(shallow["list"], Json::Value(1));  // an array of one becomes a number

  // 64 is deeper than this document goes, so lists and objects keep their shape and only the
  // values in them change; the one character name becomes 3, its length in UTF-8 bytes.
  const Json::Value deep = WrongTypes(answer, 64);
  EXPECT_EQ(deep["list"][0]["id"], Json::Value("7"));
  EXPECT_EQ(deep["list"][0]["names"][0], Json::Value(3));
  // Depth 2 enters the list and stops at its element, so the object with "id" and "names" becomes
  // 2.
  EXPECT_EQ(WrongTypes(answer, 2)["list"][0], Json::Value(2));  // an object of two members
}

TEST(SchoolExecutable, ListensWhereItSaysAndEndsOnTerm) {
  TempFolder media;
  // Carries the child's standard output: out[0] is the reading end, out[1] the writing end.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    // Port 0 lets the system pick a free port, so the test has to learn the number from the
    // program's first line.
    execl(ORVIK_SCHOOL, ORVIK_SCHOOL, "--port", "0", "--fixture", NET_FIXTURES "school.json", "--media",
          media.path().c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and output buffers copied from
    // the test process, which exit would run and flush a second time.
    _exit(127);
  }
  // The parent has to give up its own writing end; otherwise fgets would wait forever, not see the
  // end of the output, if the child died early.
  close(out[1]);
  FILE* output = fdopen(out[0], "r");
  char line[256] = {};
  // Blocks until the program has printed its address, so no sleep or retry is needed before
  // connecting.
  ASSERT_TRUE(fgets(line, sizeof line, output));
  int port = 0;
  // The result is 1 only if the text before the port matches as well.
  ASSERT_EQ(std::sscanf(line, "orvik-school: listening on http://127.0.0.1:%d", &port), 1) << line;
  ASSERT_TRUE(fgets(line, sizeof line, output));
  EXPECT_STREQ(line, "demo account: 张 三&x=1 / p@ss w%rd+&=#?/中\n");

  httplib::Client client("127.0.0.1", port);
  const auto login = client.Get("/account/login?username=plain&pwd=secret");
  ASSERT_TRUE(login);
  EXPECT_EQ(Parse(login->body)["s"].asInt(), 10006);

  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  fclose(output);
  // WIFEXITED is false for a process killed by the signal itself, so the program has to handle
  // SIGTERM and end with 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
