#pragma once
// The demo school service: answers the client's eight requests from a School
// fixture, serves the media files with ranges, and offers control requests
// (loopback only) for faults, the request log and the stored feedback.

#include <memory>
#include <string>
#include <thread>

#include <httplib.h>
#include <json/value.h>

#include "service/faults.h"
#include "service/media_files.h"
#include "service/request_log.h"
#include "service/school.h"
#include "service/sessions.h"

// The service's status values of the member "s".
enum ServiceStatus {
  kStatusSuccess = 10006,
  kStatusBadLogin = 10001,     // unknown account or wrong password
  kStatusNotLoggedIn = 10002,  // no session cookie, or an unknown one
  kStatusElsewhere = 10003,    // the account logged in again elsewhere
  kStatusRefused = 10004,      // not bought, agreement not accepted, download not allowed
  kStatusNoClass = 10005,      // no such class among the account's
  kStatusBadRequest = 10007,   // a missing or malformed value
};

class SchoolService {
 public:
  struct Reply;

  SchoolService(School school, MediaLibrary media);
  ~SchoolService();
  SchoolService(const SchoolService&) = delete;
  SchoolService& operator=(const SchoolService&) = delete;

  // Listens on `host`:`port` (0: a free port) on a thread of its own.
  // Returns the port, or -1 when it cannot listen there.
  int Start(const std::string& host, int port);
  // Releases waiting requests and stops; called by the destructor too.
  void Stop();

  Faults& faults() { return faults_; }
  RequestLog& log() { return log_; }
  Json::Value Feedback() const;

 private:
  using Answer = Reply (SchoolService::*)(const httplib::Request&);

  void Route(const char* method, const char* pattern, Answer answer);
  void Control();
  // Changes the answer as the faults say (status, cut, types, bytes, redirect).
  void Spoil(Reply& reply, const FaultPlan& plan) const;
  void Send(const httplib::Request& request, httplib::Response& response, Reply reply, const FaultPlan& plan);

  Reply Login(const httplib::Request& request);
  Reply ClassList(const httplib::Request& request);
  Reply Agreement(const httplib::Request& request);
  Reply CourseDetail(const httplib::Request& request);
  Reply DownloadPermission(const httplib::Request& request);
  Reply PlayCheck(const httplib::Request& request);
  Reply StudyLog(const httplib::Request& request);
  Reply FeedbackAdd(const httplib::Request& request);
  Reply Media(const httplib::Request& request);
  Reply Page(const httplib::Request& request);

  // The account of the request's session, or the status that refuses it.
  const Account* SessionAccount(const httplib::Request& request, int& status) const;
  std::string BaseUrl(const httplib::Request& request) const;

  School school_;
  MediaLibrary media_;
  Sessions sessions_;
  Faults faults_;
  RequestLog log_;
  mutable std::mutex feedbackLock_;
  Json::Value feedback_{Json::arrayValue};
  httplib::Server server_;
  std::thread thread_;
  std::string host_;
  int port_ = -1;
};
