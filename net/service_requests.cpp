/*
 * Turns calls into requests by table: an Endpoint row fixes path, keys, answer file and cookie
 * mode, and Build joins them with the caller's encoded values. SendServiceRequest then performs
 * the GET or POST and passes the received body to ParseServiceAnswer, which converts it to the
 * program's code page before parsing. IsServiceAnswer and IsServiceSuccess judge the parsed
 * result, so a caller must ask them too: a true return from sending means only that a document was
 * read.
 */
#include "net/service_requests.h"

#include <cmath>
#include <initializer_list>

#include "net/http_client.h"
#include "net/service_hosts.h"
#include "store/documents.h"
#include "store/encoding.h"

namespace {

struct Endpoint {
  const char* path;
  // Build stops at the first null, so the keys must fill the places from the front without a gap.
  const char* keys[4];  // in their order; unused places are null
  const char* answerFile;
  int cookieMode;
};

// clang-format off
const Endpoint kLogin              {"/account/login",           {"username", "pwd"},                            "user.txt",              kCookieModeStore};
const Endpoint kClassList          {"/study/course/courseList", {},                                             "classes.txt",           kCookieModeSend};
const Endpoint kAgreement          {"/study/isprotocol",        {"myclassid"},                                  "baoguoxieyiqueren.txt", kCookieModeSend};
const Endpoint kCourseDetail       {"/study/course/detail/",    {},                                             "currentclass.txt",      kCookieModeSend};
const Endpoint kDownloadPermission {"/study/downlog",           {"machine", "code", "dcourseid", "myclassid"},  "downloadverify.txt",    kCookieModeSend};
const Endpoint kPlayVerify         {"/study/study/isbuy",       {"myclassid"},                                  "playremoteverify.txt",  kCookieModeSend};
const Endpoint kStudyLog           {"/study/addlog",            {"dcourseid", "Time"},                          "userverify.txt",        kCookieModeSend};
const Endpoint kFeedback           {"/study/feedback/add",      {},                                             "feedback.txt",          kCookieModeSend};
// clang-format on

std::string Encoded(const std::string& ansi) { return PercentEncode(AnsiToUtf8(ansi)); }

// `pathTail` follows the path directly (the class id of the course detail);
// `values` go with the endpoint's keys, in order.
ServiceRequest Build(const Endpoint& endpoint, std::initializer_list<std::string> values,
                     const std::string& pathTail = {}) {
  ServiceRequest request;
  // The tail is encoded before joining, so a slash or question mark inside it cannot change the
  // shape of the URL.
  request.url = ApiHost() + endpoint.path + Encoded(pathTail);
  char separator = '?';
  const std::string* value = values.begin();
  for (const char* key : endpoint.keys) {
    if (!key) break;
    // The first key follows '?' and the later ones '&': code "a b", course 12 and class 7 give
    // "/study/downlog?machine=pc&code=a%20b&dcourseid=12&myclassid=7".
    request.url += separator;
    request.url += key;
    request.url += '=';
    // A key without a value is still sent, as "key="; values beyond the keys are dropped, so their
    // count and order must match the row.
    if (value != values.end()) request.url += Encoded(*value++);
    separator = '&';
  }
  request.answerFile = endpoint.answerFile;
  request.cookieMode = endpoint.cookieMode;
  return request;
}

}  // namespace

ServiceRequest LoginRequest(const std::string& userName, const std::string& password) {
  return Build(kLogin, {userName, password});
}

ServiceRequest ClassListRequest() { return Build(kClassList, {}); }

ServiceRequest AgreementRequest(const std::string& classId) { return Build(kAgreement, {classId}); }

ServiceRequest CourseDetailRequest(const std::string& classId) { return Build(kCourseDetail, {}, classId); }

ServiceRequest DownloadPermissionRequest(const std::string& machineCode, const std::string& courseId,
                                         const std::string& classId) {
  return Build(kDownloadPermission, {"pc", machineCode, courseId, classId});
}

ServiceRequest PlayVerifyRequest(const std::string& classId) { return Build(kPlayVerify, {classId}); }

ServiceRequest StudyLogRequest(const std::string& courseId, long long seconds) {
  return Build(kStudyLog, {courseId, std::to_string(seconds)});
}

ServiceRequest FeedbackRequest(const std::string& documentText) {
  ServiceRequest request = Build(kFeedback, {});
  request.post = true;
  // The body is converted to UTF-8 but not percent-encoded, since it travels as JSON text and not
  // in the URL.
  request.postBody = AnsiToUtf8(documentText);
  return request;
}

bool SendServiceRequest(const ServiceRequest& request, Json::Value& answer) {
  std::string body;
  if (request.post) {
    HttpPostToFile(request.url, request.postBody, request.answerFile, request.cookieMode, &body);
  } else {
    HttpGetToFile(request.url, request.answerFile, request.cookieMode, &body);
  }
  return ParseServiceAnswer(body, answer);
}

bool ParseServiceAnswer(const std::string& body, Json::Value& answer) {
  return !body.empty() && ParseDocumentText(Utf8ToAnsi(body), answer);
}

// The object test comes first because JsonCpp allows a lookup by name only on an object or null; a
// missing "s" reads as null and is no number.
bool IsServiceAnswer(const Json::Value& answer) { return answer.isObject() && answer["s"].isNumeric(); }

bool IsServiceSuccess(const Json::Value& answer) {
  // Cutting off the fraction lets 10006.0 and 10006.5 pass, while 10005.9 becomes 10005 and fails;
  // the text "10006" is already refused as not numeric.
  return IsServiceAnswer(answer) && std::trunc(answer["s"].asDouble()) == kServiceSuccess;
}

std::string AgreementPageUrl() { return WebHost() + "/course/home/protocol/"; }

std::string PercentEncode(const std::string& utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // The two halves of the byte index kHex: 0xC3 gives 12 and 3, so "%C3". byte is unsigned,
      // which keeps both indexes within 0 to 15.
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}
