#pragma once
// The columns of the fault matrix: every kind of bad answer the demo school
// can give (docs/service.md, "Faults and the request log"), and what the
// matrix's tests share to apply them and to wait for the program's workers.

#include <chrono>
#include <functional>
#include <string>

#include "service/faults.h"
#include "ui/runtime/window.h"

struct FaultCase {
  const char* name;     // as in docs/fault-matrix.md
  const char* members;  // of the fault plan, as JSON without the path
};

inline constexpr FaultCase kFaultCases[] = {
    {"no answer", R"("hang": true)"},
    {"reset", R"("reset": true)"},
    {"500", R"("status": 500)"},
    {"empty body", R"("emptyBody": true)"},
    {"truncated body", R"("dropHalf": true)"},
    {"cut JSON", R"("malformed": true)"},
    {"garbage", R"("garbage": true)"},
    {"wrong types", R"("wrongTypes": 1)"},
    {"wrong types deep", R"("wrongTypes": 64)"},
    {"50 MB body", R"("bodyBytes": 52428800)"},
    {"file: redirect", R"("redirect": "file:///etc/passwd")"},
};

// The one that never answers: the program's bounded waits end it.
inline bool IsHang(const FaultCase& fault) { return std::string(fault.name) == "no answer"; }

// Applies `fault` to the requests whose path begins with `path`; `times` as
// in the fault plan (-1: until changed).
void InjectFault(Faults& faults, const FaultCase& fault, const std::string& path, int times = -1);

// The HTTP client gives up after kStallSeconds without a byte, and the
// transfer component retries after pauses from 10 ms, so that a service that
// never answers costs the matrix seconds, not minutes.
inline constexpr long kStallSeconds = 2;
void ShortenWaits();

// The threads of this process that carry its name (its own, not those a
// library names) now.
int ThreadCount();
// Serves the UI thread's queue until the process has no more than `threads`
// threads (the workers started since it had that many have ended), then
// once more, so that what they handed to the UI thread has run. False after
// a bound far beyond any normal wait.
bool WaitForWorkers(int threads);

// Serves the UI thread's queue without pausing until `done` holds (a worker
// that waits for the UI thread at every step gets it at once); false after a
// bound far beyond any normal wait.
bool ServeBusyUntil(const std::function<bool()>& done);

// A UI-thread timer that counts its ticks: it fires only while the UI thread
// turns, so ticks during a request show the request did not hold it up.
class UiTicker : public CWindowWnd {
 public:
  UiTicker();
  ~UiTicker() override;
  int ticks() const { return ticks_; }

 protected:
  const char* GetWindowClassName() const override { return "uiticker"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  int ticks_ = 0;
};
