/*
 * Turns requests into JSON entries and keeps them in the order they are added, behind a mutex, so
 * handler threads can add while another reads or clears.
 */
#include "service/request_log.h"

#include <httplib.h>

void RequestLog::Add(const httplib::Request& request) {
  Json::Value entry;
  entry["method"] = request.method;
  entry["path"] = request.path;
  const size_t question = request.target.find('?');
  const std::string query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
  entry["query"] = query;
  httplib::Params params;  // of the query only: a form body has params of its own
  httplib::detail::parse_query_text(query, params);
  entry["params"] = Json::objectValue;
  // A name given several times keeps its last value.
  for (const auto& [key, value] : params) entry["params"][key] = value;
  entry["cookies"] = request.get_header_value("Cookie");
  // The entry is built before locking, so the lock covers just the append.
  const std::lock_guard<std::mutex> hold(lock_);
  entries_.append(std::move(entry));
}

Json::Value RequestLog::Entries() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return entries_;
}

void RequestLog::Clear() {
  const std::lock_guard<std::mutex> hold(lock_);
  entries_ = Json::Value(Json::arrayValue);
}
