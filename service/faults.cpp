/*
 * Holds the one current fault plan, converts plans from and to JSON, and makes the spoiled values
 * and bytes that faults call for. Take gives each request its own copy, so a later Set does not
 * alter a plan already handed out. One mutex and one condition variable serve both setters and
 * waiters: Set moves a generation number on, which frees Hang, while Stop raises a flag that ends
 * Hang and Pause alike.
 */
#include "service/faults.h"

#include <chrono>

namespace {

bool ReadInt(const Json::Value& value, const char* name, long low, long high, long& out, std::string& error) {
  const Json::Value& member = value[name];
  // The const lookup yields null for a missing member, so missing and null both leave `out` at the
  // caller's default.
  if (member.isNull()) return true;
  // isIntegral also takes a real without a fraction, such as 5.0; it is asked first because
  // asLargestInt would convert or throw on other kinds.
  if (!member.isIntegral() || member.asLargestInt() < low || member.asLargestInt() > high) {
    error =
        std::string("\"") + name + "\" must be an integer from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = static_cast<long>(member.asLargestInt());
  return true;
}

bool ReadBool(const Json::Value& value, const char* name, bool& out, std::string& error) {
  const Json::Value& member = value[name];
  if (member.isNull()) return true;
  if (!member.isBool()) {
    error = std::string("\"") + name + "\" must be true or false";
    return false;
  }
  out = member.asBool();
  return true;
}

}  // namespace

std::optional<FaultPlan> FaultPlan::FromJson(const Json::Value& value, std::string& error) {
  static const char* const kMembers[] = {"path",      "delayMs",      "hang",      "reset",      "status",
                                         "malformed", "wrongTypes",   "garbage",   "emptyBody",  "bodyBytes",
                                         "redirect",  "dropHalf",     "bandwidth", "stallAfter", "ignoreRanges",
                                         "times",     "noValidators", "noLength",  "body",       "contentType"};
  // Must come first: looking up members by name throws on a value such as a number or an array.
  if (!value.isObject()) {
    error = "the faults are a JSON object";
    return std::nullopt;
  }
  // A misspelt name is reported here instead of passing as a fault that never shows.
  for (const std::string& name : value.getMemberNames()) {
    bool known = false;
    for (const char* member : kMembers) known = known || name == member;
    if (!known) {
      error = "unknown member \"" + name + "\"";
      return std::nullopt;
    }
  }
  FaultPlan plan;
  if (!value["path"].isNull() && !value["path"].isString()) {
    error = "\"path\" must be a text";
    return std::nullopt;
  }
  for (const char* text : {"redirect", "body", "contentType"}) {
    if (!value[text].isNull() && !value[text].isString()) {
      error = std::string("\"") + text + "\" must be a text";
      return std::nullopt;
    }
  }
  // A null value reads as an empty text, which is the default of all four.
  plan.path = value["path"].asString();
  plan.redirect = value["redirect"].asString();
  plan.body = value["body"].asString();
  plan.contentType = value["contentType"].asString();
  // ReadInt writes a long, so the int fields go through these; its ranges keep the casts below
  // from losing anything. `times` starts at -1, so leaving it out means no limit.
  long delay = 0, status = 0, times = -1, wrongTypes = 0;
  const bool ok =
      ReadInt(value, "delayMs", 0, 600000, delay, error) && ReadInt(value, "status", 0, 599, status, error) &&
      ReadInt(value, "bandwidth", 0, 1L << 30, plan.bandwidth, error) &&
      ReadInt(value, "stallAfter", 0, 1L << 40, plan.stallAfter, error) &&
      ReadBool(value, "ignoreRanges", plan.ignoreRanges, error) && ReadInt(value, "times", -1, 1000000, times, error) &&
      ReadBool(value, "hang", plan.hang, error) && ReadBool(value, "malformed", plan.malformed, error) &&
      ReadBool(value, "dropHalf", plan.dropHalf, error) && ReadBool(value, "reset", plan.reset, error) &&
      ReadInt(value, "wrongTypes", 0, 64, wrongTypes, error) && ReadBool(value, "garbage", plan.garbage, error) &&
      ReadBool(value, "emptyBody", plan.emptyBody, error) &&
      ReadBool(value, "noValidators", plan.noValidators, error) && ReadBool(value, "noLength", plan.noLength, error) &&
      ReadInt(value, "bodyBytes", 0, 1L << 30, plan.bodyBytes, error);
  if (!ok) return std::nullopt;
  // Closes the gaps inside ReadInt's single ranges: a status of 42 lies within 0 to 599 and gets
  // this far, but is refused here.
  if ((status != 0 && status < 100) || times == 0) {
    error = "\"status\" is 0 or an HTTP status; \"times\" is -1 or a positive count";
    return std::nullopt;
  }
  plan.delayMs = static_cast<int>(delay);
  plan.status = static_cast<int>(status);
  plan.times = static_cast<int>(times);
  plan.wrongTypes = static_cast<int>(wrongTypes);
  return plan;
}

// Uses the names FromJson accepts, so the result can be read back as a plan. In a plan that Take
// has counted down, "times" is what is left.
Json::Value FaultPlan::ToJson() const {
  Json::Value value;
  value["path"] = path;
  value["delayMs"] = delayMs;
  value["hang"] = hang;
  value["reset"] = reset;
  value["status"] = status;
  value["malformed"] = malformed;
  value["wrongTypes"] = wrongTypes;
  value["garbage"] = garbage;
  value["emptyBody"] = emptyBody;
  value["bodyBytes"] = static_cast<Json::Int64>(bodyBytes);
  value["redirect"] = redirect;
  value["dropHalf"] = dropHalf;
  value["bandwidth"] = static_cast<Json::Int64>(bandwidth);
  value["stallAfter"] = static_cast<Json::Int64>(stallAfter);
  value["ignoreRanges"] = ignoreRanges;
  value["noValidators"] = noValidators;
  value["noLength"] = noLength;
  value["body"] = body;
  value["contentType"] = contentType;
  value["times"] = times;
  return value;
}

// With {"a": [1, 2], "b": "xyz"}, depth 1 gives {"a": 2, "b": 3}, as the array is reached at depth
// 0 and becomes its size; depth 2 gives {"a": ["1", "2"], "b": 3}.
Json::Value WrongTypes(const Json::Value& value, int depth) {
  if (value.isArray() || value.isObject()) {
    if (depth == 0) return static_cast<Json::Int64>(value.size());
    Json::Value changed = value;
    if (value.isArray()) {
      for (Json::Value& member : changed) member = WrongTypes(member, depth - 1);
    } else {
      for (const std::string& name : value.getMemberNames()) changed[name] = WrongTypes(value[name], depth - 1);
    }
    return changed;
  }
  if (value.isString()) return static_cast<Json::Int64>(value.asString().size());
  if (value.isBool()) return value.asBool() ? "true" : "false";
  if (value.isNull()) return 0;
  return value.asString();  // a number: its text
}

std::string GarbageBytes(size_t size) {
  std::string bytes(size, '\0');
  // A fixed start, so the same size gives the same bytes on every run.
  unsigned state = 0x9e3779b9u;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    byte = static_cast<char>(state >> 24);
  }
  if (!bytes.empty()) bytes[0] = '\xff';  // begins no JSON text and no media file
  return bytes;
}

void Faults::Set(const FaultPlan& plan) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    plan_ = plan;
    // Moves on even when the new plan equals the old one, so any Set frees the requests waiting in
    // Hang.
    ++generation_;
  }
  changed_.notify_all();
}

FaultPlan Faults::Current() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return plan_;
}

FaultPlan Faults::Take(const std::string& path) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (!path.starts_with(plan_.path)) return {};
  const FaultPlan taken = plan_;
  // The copy is made before the count, so the last request still gets the plan: with times 2, the
  // first call leaves 1, the second clears the plan, and both return it. Clearing leaves the
  // generation alone, so a request in Hang keeps waiting. A count of -1 is never lowered.
  if (plan_.times > 0 && --plan_.times == 0) plan_ = {};
  return taken;
}

bool Faults::Pause(int ms) {
  std::unique_lock<std::mutex> hold(lock_);
  // A Set wakes this wait too, but the condition is still false then, so it goes on to the
  // original deadline.
  return !changed_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void Faults::Hang() {
  std::unique_lock<std::mutex> hold(lock_);
  const unsigned started = generation_;
  // Comparing with the number seen on entry lets every waiter notice a Set, however late it wakes.
  changed_.wait(hold, [&] { return stopping_ || generation_ != started; });
}

void Faults::Stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Nothing sets this back, so later calls of Pause and Hang return at once.
    stopping_ = true;
  }
  changed_.notify_all();
}
