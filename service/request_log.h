#pragma once
// What the demo service was asked: method, path, raw query, the query values
// as decoded and the cookies sent. Tests read it through the control requests.

#include <mutex>

#include <json/value.h>

namespace httplib {
struct Request;
}

class RequestLog {
 public:
  void Add(const httplib::Request& request);
  // An array of {"method", "path", "query", "params", "cookies"}.
  Json::Value Entries() const;
  void Clear();

 private:
  mutable std::mutex lock_;
  Json::Value entries_{Json::arrayValue};
};
