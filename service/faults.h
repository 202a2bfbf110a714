#pragma once
// Faults the demo service can be told to show, so that tests can see how the
// client copes: a delay, an answer that never comes, a connection reset
// without an answer, an HTTP error status, an empty body, a JSON answer cut
// short or with members of the wrong types, bytes that are neither JSON nor
// media, a body of a given size, a redirect, a connection dropped half way
// through a body, a bandwidth limit, a body that stalls part way, media
// without ranges. Set by command-line options or by the control request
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
  bool reset = false;         // the connection is reset without an answer
  int status = 0;             // answer with this HTTP status and a short text body
  bool malformed = false;     // a JSON answer is cut to its first half
  int wrongTypes = 0;         // a JSON answer's values change type down to this depth (WrongTypes); 0: never
  bool garbage = false;       // the body becomes bytes that are neither JSON nor media, as many as it had
  bool emptyBody = false;     // the answer comes with its status and headers but no body
  long bodyBytes = 0;         // the body is padded with spaces to this many bytes; 0: as it is
  std::string redirect{};     // answer 302 with this Location; empty: no redirect
  bool dropHalf = false;      // the connection closes after half of the body
  long bandwidth = 0;         // bytes per second; 0: no limit
  long stallAfter = 0;        // a body stops after this many bytes until the faults change; 0: never
  bool ignoreRanges = false;  // media answers ignore Range and announce no Accept-Ranges
  bool noValidators = false;  // answers go without ETag and Last-Modified, and If-Range is not checked
  bool noLength = false;      // the body goes without Content-Length, ended by closing the connection
  std::string body{};         // the body is this text instead (its Content-Type kept); empty: as it is
  std::string contentType{};  // the answer says this Content-Type; empty: its own
  int times = -1;             // requests it applies to before it is cleared; -1: until cleared

  // From a control request's JSON object; unknown members are refused.
  static std::optional<FaultPlan> FromJson(const Json::Value& value, std::string& error);
  Json::Value ToJson() const;
};

// `value` with every member, at every depth, of another type: a number
// becomes its text, a text a number (its length), true and false texts, null
// a number; an array or object `depth` levels down (1: the members of
// `value` itself) becomes a number, one less deep keeps its kind and has its
// members changed the same way.
Json::Value WrongTypes(const Json::Value& value, int depth);

// `size` bytes that no JSON reader and no media player takes: they begin with
// a byte no JSON text begins with and hold no media file's signature.
std::string GarbageBytes(size_t size);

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
