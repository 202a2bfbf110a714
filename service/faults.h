#pragma once
// Faults the demo service can be told to show, so that tests can see how the
// client copes: a delay, an answer that never comes, an HTTP error status, a
// JSON answer cut short, a connection dropped half way through a body, a
// bandwidth limit, a body that stalls part way, media without ranges. Set by command-line options or by the control
// request
// "/control/faults" (loopback only); control requests themselves never fail.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include <json/value.h>

struct FaultPlan {
  std::string path;           // requests whose path begins with this; empty: every request
  int delayMs = 0;            // wait before answering
  bool hang = false;          // never answer (until the faults change or the service stops)
  int status = 0;             // answer with this HTTP status and a short text body
  bool malformed = false;     // a JSON answer is cut to its first half
  bool dropHalf = false;      // the connection closes after half of the body
  long bandwidth = 0;         // bytes per second; 0: no limit
  long stallAfter = 0;        // a body stops after this many bytes until the faults change; 0: never
  bool ignoreRanges = false;  // media answers ignore Range and announce no Accept-Ranges
  int times = -1;             // requests it applies to before it is cleared; -1: until cleared

  // From a control request's JSON object; unknown members are refused.
  static std::optional<FaultPlan> FromJson(const Json::Value& value, std::string& error);
  Json::Value ToJson() const;
};

class Faults {
 public:
  void Set(const FaultPlan& plan);
  FaultPlan Current() const;
  // The plan for one request to `path` (an empty plan when none applies),
  // counted against its "times".
  FaultPlan Take(const std::string& path);

  // Waits `ms` milliseconds; false when the service stops meanwhile.
  bool Pause(int ms);
  // Waits until the faults are set again or the service stops.
  void Hang();
  // Releases every waiting request for good.
  void Stop();

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  FaultPlan plan_;
  unsigned generation_ = 0;
  bool stopping_ = false;
};
