/*
 * Runs an HTTP server that plays the school's web service and can be told to misbehave. Requests
 * to the routes registered through Route are logged, given a fault plan, answered by one member
 * function, altered by Spoil and written out by Send. The control requests bypass that path, so
 * they are neither logged nor faulted. School and media data stay unchanged after construction,
 * while the log, sessions, faults and feedback change as requests arrive. Start binds the port
 * before it launches the listening thread, and Stop ends the faults and the server before joining
 * it.
 */
#include "service/school_service.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include <json/writer.h>

#include "service/connection_reset.h"
#include "service/json_parse.h"

// An answer on its way from an answer method through Spoil to Send. The body is shared rather than
// copied, so a media reply points at the library's bytes; Spoil therefore replaces the pointer and
// leaves the bytes themselves alone.
struct SchoolService::Reply {
  int status = 200;
  std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
  std::string contentType = "text/plain; charset=utf-8";
  httplib::Headers headers;
  bool json = false;    // a malformed-answer fault cuts it
  bool ranged = false;  // Range requests are honoured (media)
  std::string etag;
  size_t size = 0;  // of the body as sent: more than body->size() when padded with spaces

  // A `size` below the body's length has no effect: padding can lengthen an answer but not cut it.
  size_t Size() const { return std::max(size, body->size()); }
};

namespace {

using Reply = SchoolService::Reply;

// One line without indentation, with Chinese text written as UTF-8 instead of escapes.
std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

Reply JsonReply(const Json::Value& answer) {
  Reply reply;
  reply.body = std::make_shared<const std::string>(JsonText(answer));
  reply.contentType = "application/json; charset=utf-8";
  reply.json = true;
  return reply;
}

// Refusals made here still go out as HTTP 200; the client reads the outcome from "s".
Reply StatusReply(int status, const char* message) {
  Json::Value answer;
  answer["s"] = status;
  answer["msg"] = message;
  return JsonReply(answer);
}

// Any status other than kStatusElsewhere is told as not logged in, including the 0 that callers
// start with.
Reply SessionRefusal(int status) {
  return status == kStatusElsewhere ? StatusReply(kStatusElsewhere, "您的账号已在别处登录")
                                    : StatusReply(kStatusNotLoggedIn, "请先登录");
}

Reply TextReply(int httpStatus, const std::string& text, const char* type = "text/plain; charset=utf-8") {
  Reply reply;
  reply.status = httpStatus;
  reply.body = std::make_shared<const std::string>(text);
  reply.contentType = type;
  return reply;
}

// A whole decimal number from 0 up; nothing else.
bool ParseNumber(const std::string& text, long long& out) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, out);
  // from_chars stops at the first foreign character, so "12x" fails on stop != end, and a number
  // too large for long long fails with an error code. It would accept a minus sign, hence the test
  // that also refuses "-0".
  return !text.empty() && text.front() != '-' && failure == std::errc() && stop == end;
}

// Used for class and lesson ids alike: 1 to INT32_MAX. `out` is left untouched on failure.
bool ParseClassId(const std::string& text, int& out) {
  long long value = 0;
  if (!ParseNumber(text, value) || value <= 0 || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

// Twelve hexadecimal digits in upper case; lower case is refused.
bool IsMachineCode(const std::string& code) {
  return code.size() == 12 &&
         std::all_of(code.begin(), code.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The last form is an IPv4 loopback address as a dual-stack IPv6 socket reports it.
bool IsLoopback(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address.starts_with("127.") ||
         address.starts_with("::ffff:127.");
}

// Writes `length` bytes of the body from `offset`, spaces past its end.
bool WriteBody(httplib::DataSink& sink, const std::string& body, size_t offset, size_t length) {
  static const std::string spaces(64 * 1024, ' ');
  if (offset < body.size()) {
    // With a body of 10 bytes, offset 8 and length 5, two bytes come from the body and three
    // spaces follow.
    const size_t part = std::min(length, body.size() - offset);
    if (!sink.write(body.data() + offset, part)) return false;
    offset += part;
    length -= part;
  }
  for (size_t part = 0; length > 0; length -= part) {
    part = std::min(length, spaces.size());
    if (!sink.write(spaces.data(), part)) return false;
  }
  return true;
}

// Writes the body of a faulted or ranged answer: in slices under a bandwidth
// limit, up to half of it when the connection is to drop, and up to the stall
// point, where it waits for the faults to change, when it is to stall.
httplib::ContentProvider Provider(std::shared_ptr<const std::string> body, const FaultPlan& plan, Faults& faults) {
  struct Progress {
    bool started = false;
    size_t allowed = 0;
    size_t sent = 0;
  };
  // The server calls the provider repeatedly and may copy it; shared progress lets the copies
  // count on together. `faults` is held by reference and has to outlive the answer.
  auto progress = std::make_shared<Progress>();
  return [body, plan, progress, &faults](size_t offset, size_t length, httplib::DataSink& sink) {
    if (!progress->started) {
      // The first call's length is the whole amount to send, a range's length for a ranged answer,
      // so half of it is fixed now. Later calls get what remains.
      progress->started = true;
      progress->allowed = plan.dropHalf ? length / 2 : length;
    }
    if (progress->sent >= progress->allowed) return false;  // the connection closes here
    if (plan.stallAfter > 0 && progress->sent >= static_cast<size_t>(plan.stallAfter)) {
      // Reached once the bytes before the stall point are out. When the wait ends, the body is
      // still given up, so the client sees a broken transfer.
      faults.Hang();
      return false;
    }
    size_t chunk = std::min(length, progress->allowed - progress->sent);
    // Trims the slice to end exactly at the stall point; the test above ensures that the
    // subtraction cannot go below zero.
    if (plan.stallAfter > 0) chunk = std::min(chunk, static_cast<size_t>(plan.stallAfter) - progress->sent);
    // A slice is about a tenth of a second's worth: at 50000 bytes a second, 5000 bytes followed
    // by a pause of 100 ms. The minimum of one byte keeps very low limits moving.
    if (plan.bandwidth > 0) chunk = std::min(chunk, static_cast<size_t>(std::max(1L, plan.bandwidth / 10)));
    if (!WriteBody(sink, *body, offset, chunk)) return false;
    progress->sent += chunk;
    // Without a limit this returns before the division. A false result from Pause ends the body
    // early.
    return plan.bandwidth == 0 || faults.Pause(static_cast<int>(chunk * 1000 / plan.bandwidth));
  };
}

const char* const kPageStyle = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>";

// kPageStyle ends inside the title element, which is closed here. Title and text are inserted
// unescaped, so they must be valid HTML already.
std::string HtmlPage(const std::string& title, const std::string& text) {
  return std::string(kPageStyle) + title + "</title></head><body><h1>" + title + "</h1><p>" + text +
         "</p></body></html>";
}

}  // namespace

// Registers the handlers before the server starts listening. An idle connection is kept for one
// second, and request bodies are limited to 64 KiB.
SchoolService::SchoolService(School school, MediaLibrary media) : school_(std::move(school)), media_(std::move(media)) {
  server_.set_keep_alive_timeout(1);
  server_.set_payload_max_length(64 * 1024);
  Route("GET", "/account/login", &SchoolService::Login);
  Route("GET", "/study/course/courseList", &SchoolService::ClassList);
  Route("GET", "/study/isprotocol", &SchoolService::Agreement);
  // The group takes any text, so an id that is not a number reaches CourseDetail and gets its "no
  // such class" answer rather than a 404.
  Route("GET", R"(/study/course/detail/(.*))", &SchoolService::CourseDetail);
  Route("GET", "/study/downlog", &SchoolService::DownloadPermission);
  Route("GET", "/study/study/isbuy", &SchoolService::PlayCheck);
  Route("GET", "/study/addlog", &SchoolService::StudyLog);
  Route("POST", "/study/feedback/add", &SchoolService::FeedbackAdd);
  Route("GET", R"(/media/([A-Za-z0-9._-]+))", &SchoolService::Media);
  Route("GET", R"(/|/course/home/protocol/|/exercise/\d+)", &SchoolService::Page);
  Control();
}

// A std::thread that is still joinable when destroyed terminates the program, and its loop uses
// the members of this object.
SchoolService::~SchoolService() { Stop(); }

// Returns the port in use, or -1 when binding fails; port 0 lets the system choose. Binding
// happens on the caller's thread, so a failure is known before a thread exists.
int SchoolService::Start(const std::string& host, int port) {
  host_ = host;
  port_ = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
  if (port_ < 0) return -1;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // A stop before the loop runs would be lost, and the loop would never end.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

// Handlers can be waiting in faults_ while join waits for the server to finish, so the faults are
// stopped first. A later call, such as the destructor's after an explicit Stop, finds no thread to
// join.
void SchoolService::Stop() {
  faults_.Stop();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

// Returns a copy made under the lock, so the caller can read it while new feedback arrives.
Json::Value SchoolService::Feedback() const {
  const std::lock_guard<std::mutex> hold(feedbackLock_);
  return feedback_;
}

// Wraps an answer method in the common path of logging, faults and sending, and registers it.
// Anything but "POST" is registered as GET.
void SchoolService::Route(const char* method, const char* pattern, Answer answer) {
  auto handler = [this, answer](const httplib::Request& request, httplib::Response& response) {
    // Logged before the faults, so a request that is then delayed, hung or reset is still on
    // record.
    log_.Add(request);
    // Taken once per request; the same plan governs the waiting, the altering and the sending,
    // even if the faults change meanwhile.
    const FaultPlan plan = faults_.Take(request.path);
    if (plan.delayMs > 0 && !faults_.Pause(plan.delayMs)) return;
    if (plan.hang) faults_.Hang();
    // If the reset does not succeed, the request is answered normally.
    if (plan.reset && ResetConnection(port_, request.remote_port)) return;
    // Runs even when Spoil is about to replace the reply, so a login still starts a session and
    // feedback is still stored under a status fault.
    Reply reply = (this->*answer)(request);
    Spoil(reply, plan);
    Send(request, response, std::move(reply), plan);
  };
  if (std::string_view(method) == "POST") {
    server_.Post(pattern, handler);
  } else {
    server_.Get(pattern, handler);
  }
}

// Applies the faults in a fixed order, where a later one overrides an earlier one.
void SchoolService::Spoil(Reply& reply, const FaultPlan& plan) const {
  // The replacement is plain text without headers or ranges, so the JSON faults below skip it,
  // while the body faults still apply.
  if (plan.status) reply = TextReply(plan.status, "服务暂时不可用");
  const auto replace = [&reply](std::string body) {
    reply.body = std::make_shared<const std::string>(std::move(body));
  };
  if (plan.malformed && reply.json) replace(reply.body->substr(0, reply.body->size() / 2));
  if (plan.wrongTypes > 0 && reply.json) {
    Json::Value answer;
    // A body that does not parse is left as it is.
    if (ParseJsonText(*reply.body, answer)) {
      replace(JsonText(WrongTypes(answer, plan.wrongTypes)));
    }
  }
  // At least 64 bytes are asked for, so that a short or empty body still yields some.
  if (plan.garbage) replace(GarbageBytes(std::max<size_t>(reply.body->size(), 64)));
  if (!plan.body.empty()) replace(plan.body);
  // Comes after the other body faults and wins over them; padding by bodyBytes can still add
  // spaces.
  if (plan.emptyBody) replace({});
  if (!plan.contentType.empty()) reply.contentType = plan.contentType;
  // Only the headers go; reply.etag stays, and Send ignores If-Range under this fault.
  if (plan.noValidators) {
    reply.headers.erase("ETag");
    reply.headers.erase("Last-Modified");
  }
  // With a body of 300 bytes and bodyBytes 1000, 700 spaces follow the body.
  reply.size = static_cast<size_t>(plan.bodyBytes);  // the spaces are written as the body goes out
  if (!plan.redirect.empty()) {
    // Starts a new reply, so the body, headers and padding set above are dropped in favour of the
    // redirect.
    reply = TextReply(302, "");
    reply.headers.emplace("Location", plan.redirect);
  }
}

// Settles the range, sets status and headers, and picks the way the body is written: without a
// length, through Provider, or as plain content.
void SchoolService::Send(const httplib::Request& request, httplib::Response& response, Reply reply,
                         const FaultPlan& plan) {
  // The library's own range arithmetic reads past the body for a range that
  // passes its end, so ranges are settled here and handed on whole (or none).
  auto& ranges = const_cast<httplib::Ranges&>(request.ranges);
  RangeAnswer range = RangeAnswer::Whole;
  if (reply.ranged && plan.ignoreRanges) {
    // Both the request's ranges and the header offering them go, so the answer is a whole body
    // from a server that seems not to know ranges.
    ranges.clear();
    reply.headers.erase("Accept-Ranges");
  } else if (reply.ranged) {
    // A server without validators cannot tell one version of a file from another.
    const std::string ifRange = plan.noValidators ? std::string() : request.get_header_value("If-Range");
    // Measured on the padded size, so a range may lie partly or wholly in the spaces.
    range = SettleRanges(ranges, reply.Size(), ifRange, reply.etag);
  } else {
    ranges.clear();
  }
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  if (range == RangeAnswer::Unsatisfiable) {
    response.status = 416;
    // Gives the actual length, from which the client can form a valid range. No body is set.
    response.set_header("Content-Range", "bytes */" + std::to_string(reply.Size()));
    return;
  }
  response.status = range == RangeAnswer::Part ? 206 : reply.status;
  if (plan.noLength) {
    // Without a length the body ends where the connection closes.
    response.set_content_provider(reply.contentType, [provider = Provider(reply.body, plan, faults_),
                                                      size = reply.Size()](size_t offset, httplib::DataSink& sink) {
      // The offset has reached the full size: done() ends the body normally, whereas the provider
      // would return false and break the connection.
      if (offset >= size) {
        sink.done();
        return true;
      }
      // The first call passes the full size, so dropHalf halves the whole body here too.
      return provider(offset, size - offset, sink);
    });
  } else if (reply.ranged || plan.dropHalf || plan.bandwidth > 0 || plan.stallAfter > 0 ||
             reply.Size() > reply.body->size()) {
    // Needed for ranges, slices, early ends and padding. The library passes the offset and length
    // to write, so for media the provider reads from the shared bytes.
    response.set_content_provider(reply.Size(), reply.contentType, Provider(reply.body, plan, faults_));
  } else {
    // The ordinary case: no fault touches the transfer, and the response gets its own copy of the
    // body.
    response.set_content(*reply.body, reply.contentType);
  }
}

// Registers the requests by which tests set faults and read the log and feedback. They go directly
// to the server instead of through Route, so an active fault cannot block the request that removes
// it.
void SchoolService::Control() {
  auto loopbackOnly = [](auto handler) {
    return [handler](const httplib::Request& request, httplib::Response& response) {
      // Tests the address of the connection itself, not a header that the client could fill in.
      if (!IsLoopback(request.remote_addr)) {
        response.status = 403;
        response.set_content("control requests come from this machine only", "text/plain");
        return;
      }
      handler(request, response);
    };
  };
  auto sendJson = [](httplib::Response& response, const Json::Value& value) {
    response.set_content(JsonText(value), "application/json; charset=utf-8");
  };
  server_.Get("/control/faults", loopbackOnly([this, sendJson](const httplib::Request&, httplib::Response& response) {
                sendJson(response, faults_.Current().ToJson());
              }));
  server_.Post("/control/faults",
               loopbackOnly([this, sendJson](const httplib::Request& request, httplib::Response& response) {
                 Json::Value value;
                 // The message for a body that is not JSON; FromJson receives the same string for
                 // reasons of its own.
                 std::string error = "the faults are a JSON object";
                 const bool parsed = ParseJsonText(request.body, value);
                 const std::optional<FaultPlan> plan = parsed ? FaultPlan::FromJson(value, error) : std::nullopt;
                 if (!plan) {
                   response.status = 400;
                   response.set_content(error, "text/plain; charset=utf-8");
                   return;
                 }
                 // Reached with a valid plan only, so a rejected request leaves the current faults
                 // in force. The answer shows the plan as it was understood.
                 faults_.Set(*plan);
                 sendJson(response, plan->ToJson());
               }));
  server_.Delete("/control/faults", loopbackOnly([this](const httplib::Request&, httplib::Response& response) {
                   // Sets a default-constructed plan in place of the current one.
                   faults_.Set({});
                   response.status = 204;
                 }));
  server_.Get("/control/log", loopbackOnly([this, sendJson](const httplib::Request&, httplib::Response& response) {
                sendJson(response, log_.Entries());
              }));
  server_.Delete("/control/log", loopbackOnly([this](const httplib::Request&, httplib::Response& response) {
                   log_.Clear();
                   response.status = 204;
                 }));
  server_.Get("/control/feedback", loopbackOnly([this, sendJson](const httplib::Request&, httplib::Response& response) {
                sendJson(response, Feedback());
              }));
}

// Returns the account behind the session cookie. For a missing or superseded session it returns
// null and sets `status`, which the caller hands to SessionRefusal; for a current session `status`
// is not written.
const Account* SchoolService::SessionAccount(const httplib::Request& request, int& status) const {
  std::string username;
  switch (sessions_.Find(request.get_header_value("Cookie"), username)) {
    case Sessions::State::None: status = kStatusNotLoggedIn; return nullptr;
    case Sessions::State::Superseded: status = kStatusElsewhere; return nullptr;
    case Sessions::State::Current: break;
  }
  return school_.FindAccount(username);
}

// Takes the Host that the client used, so the URLs in a course detail lead back by the same name.
// An empty Host, or one with characters outside host names, ports and bracketed IPv6 addresses, is
// replaced by the bound host and port.
std::string SchoolService::BaseUrl(const httplib::Request& request) const {
  const std::string host = request.get_header_value("Host");
  const bool usable = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
  });
  return "http://" + (usable ? host : host_ + ":" + std::to_string(port_));
}

SchoolService::Reply SchoolService::Login(const httplib::Request& request) {
  const Account* account = school_.FindAccount(request.get_param_value("username"));
  // A missing parameter reads as empty text, so has_param keeps a request without "pwd" from
  // matching an empty password. An unknown name and a wrong password get the same answer.
  if (!account || !request.has_param("pwd") || account->password != request.get_param_value("pwd")) {
    return StatusReply(kStatusBadLogin, "用户名或密码错误");
  }
  Json::Value answer;
  answer["s"] = kStatusSuccess;
  answer["msg"] = "登录成功";
  answer["list"]["userId"] = account->userId;
  answer["list"]["userName"] = account->username;
  Reply reply = JsonReply(answer);
  // The session starts only after the password matched; later requests are recognised by this
  // cookie.
  reply.headers.emplace("Set-Cookie",
                        std::string(kSessionCookie) + "=" + sessions_.Start(account->username) + "; Path=/; HttpOnly");
  return reply;
}

// Lists what the account's groups hold, revoked classes included; PlayCheck is where those are
// refused.
SchoolService::Reply SchoolService::ClassList(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  Json::Value answer;
  answer["s"] = kStatusSuccess;
  answer["list"] = school_.ClassGroups(*account);
  return JsonReply(answer);
}

// Succeeds when the account owns the class and has that same id among its agreements. Accepting a
// class does not cover the ids of its editions.
SchoolService::Reply SchoolService::Agreement(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  int classId = 0;
  if (!ParseClassId(request.get_param_value("myclassid"), classId)) return StatusReply(kStatusBadRequest, "参数错误");
  if (!school_.Owns(*account, classId) || !account->agreements.contains(classId)) {
    return StatusReply(kStatusRefused, "请先在网站上确认课程协议");
  }
  return StatusReply(kStatusSuccess, "已确认协议");
}

SchoolService::Reply SchoolService::CourseDetail(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  int classId = 0;
  std::optional<Json::Value> editions;
  // A malformed id leaves `editions` empty, so it gets the same answer as a class that is unknown
  // or not bought.
  if (ParseClassId(request.matches[1].str(), classId))
    editions = school_.CourseDetail(*account, classId, BaseUrl(request));
  if (!editions) return StatusReply(kStatusNoClass, "没有这个班级");
  Json::Value answer;
  answer["s"] = kStatusSuccess;
  answer["list"] = *editions;
  return JsonReply(answer);
}

// Malformed parameters give kStatusBadRequest. After that, machine, ownership and the edition's
// download flag must all agree, and a failure of any gives one common refusal.
SchoolService::Reply SchoolService::DownloadPermission(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  const std::string code = request.get_param_value("code");
  int classId = 0, lessonId = 0;
  if (request.get_param_value("machine") != "pc" || !IsMachineCode(code) ||
      !ParseClassId(request.get_param_value("myclassid"), classId) ||
      !ParseClassId(request.get_param_value("dcourseid"), lessonId)) {
    return StatusReply(kStatusBadRequest, "参数错误");
  }
  const bool machineAllowed = account->machines.contains("*") || account->machines.contains(code);
  // Owns accepts a class or an edition, but Downloadable compares with edition ids, so "myclassid"
  // has to name an edition.
  if (!machineAllowed || !school_.Owns(*account, classId) || !school_.Downloadable(classId, lessonId)) {
    return StatusReply(kStatusRefused, "没有下载权限");
  }
  return StatusReply(kStatusSuccess, "允许下载");
}

SchoolService::Reply SchoolService::PlayCheck(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  int classId = 0;
  if (!ParseClassId(request.get_param_value("myclassid"), classId)) return StatusReply(kStatusBadRequest, "参数错误");
  // Ownership comes first: a revoked class still counts as owned, and the second check gives it a
  // message of its own.
  if (!school_.Owns(*account, classId)) return StatusReply(kStatusRefused, "您没有购买该课程");
  if (school_.Revoked(*account, classId)) return StatusReply(kStatusRefused, "该课程的购买已失效，无权观看");
  return StatusReply(kStatusSuccess, "已购买");
}

// Checks the lesson id and the time, which may be 0, but stores neither. What was sent can be read
// from the request log, where Route put it.
SchoolService::Reply SchoolService::StudyLog(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  int lessonId = 0;
  long long seconds = 0;
  if (!ParseClassId(request.get_param_value("dcourseid"), lessonId) ||
      !ParseNumber(request.get_param_value("Time"), seconds)) {
    return StatusReply(kStatusBadRequest, "参数错误");
  }
  return StatusReply(kStatusSuccess, "学习记录已保存");
}

// Accepts a JSON object with a text "content" and keeps its other members as sent. The request log
// records no bodies, so feedback has its own list.
SchoolService::Reply SchoolService::FeedbackAdd(const httplib::Request& request) {
  int refusal = 0;
  const Account* account = SessionAccount(request, refusal);
  if (!account) return SessionRefusal(refusal);
  Json::Value document;
  if (!ParseJsonText(request.body, document) || !document.isObject() || !document["content"].isString()) {
    return StatusReply(kStatusBadRequest, "反馈内容有误");
  }
  Json::Value entry;
  entry["user"] = account->username;
  entry["feedback"] = document;
  {
    // Handlers run on several threads. The entry is complete before the lock is taken, and the
    // lock is released before the reply is built.
    const std::lock_guard<std::mutex> hold(feedbackLock_);
    feedback_.append(entry);
  }
  return StatusReply(kStatusSuccess, "感谢您的反馈");
}

// Needs no session. The entity tag is stored twice: the header goes to the client, while the field
// is what Send compares with If-Range.
SchoolService::Reply SchoolService::Media(const httplib::Request& request) {
  const MediaFile* file = media_.Find(request.matches[1].str());
  if (!file) return TextReply(404, "not found");
  Reply reply;
  reply.body = file->bytes;
  reply.contentType = file->contentType;
  reply.ranged = true;
  reply.etag = file->etag;
  reply.headers.emplace("ETag", file->etag);
  reply.headers.emplace("Last-Modified", file->lastModified);
  reply.headers.emplace("Accept-Ranges", "bytes");
  return reply;
}

// Serves the three kinds of page behind one route, without a session. The exercise number is not
// looked at, and "/" falls through to the welcome page.
SchoolService::Reply SchoolService::Page(const httplib::Request& request) {
  const char* const type = "text/html; charset=utf-8";
  if (request.path == "/course/home/protocol/") {
    return TextReply(200, HtmlPage("课程协议", "演示学校的课程协议：学员确认后方可观看协议班课程。"), type);
  }
  if (request.path.starts_with("/exercise/")) {
    return TextReply(200, HtmlPage("课后练习", "本节课程的课后练习（演示页面）。"), type);
  }
  return TextReply(200, HtmlPage("Qelo网校", "欢迎来到 Qelo网校 演示站点。"), type);
}
