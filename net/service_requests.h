#pragma once
// The requests to the school's service, built in one place: path, query keys
// in their order, answer file and cookie mode of each. Values are given in
// the program's code page; they are converted to UTF-8 and percent-encoded
// into the URL, on the API host of service_hosts.h.
//
// An answer is a JSON object whose integer member "s" is 10006 on success.
// Any thread.

#include <string>

#include <json/value.h>

inline constexpr int kServiceSuccess = 10006;

struct ServiceRequest {
  std::string url;  // UTF-8, ASCII only once encoded
  std::string answerFile;
  int cookieMode = 0;
  bool post = false;
  std::string postBody;  // UTF-8
};

// "/account/login?username=&pwd=" into "user.txt"; stores the cookies.
ServiceRequest LoginRequest(const std::string& userName, const std::string& password);
// "/study/course/courseList" into "classes.txt".
ServiceRequest ClassListRequest();
// "/study/isprotocol?myclassid=" into "baoguoxieyiqueren.txt".
ServiceRequest AgreementRequest(const std::string& classId);
// "/study/course/detail/" + class id into "currentclass.txt".
ServiceRequest CourseDetailRequest(const std::string& classId);
// "/study/downlog?machine=pc&code=&dcourseid=&myclassid=" into "downloadverify.txt".
ServiceRequest DownloadPermissionRequest(const std::string& machineCode, const std::string& courseId,
                                         const std::string& classId);
// "/study/study/isbuy?myclassid=" into "playremoteverify.txt".
ServiceRequest PlayVerifyRequest(const std::string& classId);
// "/study/addlog?dcourseid=&Time=" into "userverify.txt".
ServiceRequest StudyLogRequest(const std::string& courseId, long long seconds);
// POST of the feedback document's JSON text to "/study/feedback/add" into "feedback.txt".
ServiceRequest FeedbackRequest(const std::string& documentText);

// Makes the request (the answer file is written, scrambled) and parses the
// body that this request received into `answer`, in the program's code page.
// An empty or unreadable body leaves `answer` unchanged, as a read of the
// answer file with ReadResponseDocument would. Returns whether it replaced it.
bool SendServiceRequest(const ServiceRequest& request, Json::Value& answer);
// The parsing step of SendServiceRequest, on a UTF-8 answer body.
bool ParseServiceAnswer(const std::string& body, Json::Value& answer);
// True when `answer` is an object whose "s" is a number: an answer of the
// school, a success or a refusal (no answer, text or garbage is neither).
bool IsServiceAnswer(const Json::Value& answer);
// True when `answer` is an object whose "s", read as a number, is 10006.
bool IsServiceSuccess(const Json::Value& answer);

// The class agreement page on the web host, opened in the browser (the
// school's home page is HomePage() of service_hosts.h).
std::string AgreementPageUrl();

// UTF-8 text with every byte but A-Z a-z 0-9 - . _ ~ written as %XX.
std::string PercentEncode(const std::string& utf8);
