#include "player/study_log.h"

#include <cstdlib>

#include <json/value.h>

#include "flow/login_session.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"
#include "window/messages.h"

namespace {

constexpr int kTicksPerReport = 1000;

}  // namespace

std::chrono::milliseconds StudyLog::TickLength() {
  if (const char* text = std::getenv("ORVIK_STUDY_LOG_TICK_MS"); text != nullptr && *text != '\0') {
    const long ms = std::strtol(text, nullptr, 10);
    if (ms > 0) return std::chrono::milliseconds(ms);
  }
  return std::chrono::milliseconds(300);
}

void StudyLog::EnsureRunning(HWND video, UINT_PTR timer) {
  const SessionTicket session = CurrentSessionTicket();
  if (running_ && session_ == session && video_ == video) return;
  // A report of an ended session never answers here: its step is dropped.
  if (session_ != session) reportOut_ = false;
  video_ = video;
  timer_ = timer;
  session_ = session;
  running_ = ::SetTimer(video_, timer_, static_cast<UINT>(TickLength().count())) != 0;
}

void StudyLog::Stop() {
  running_ = false;
  ::KillTimer(video_, timer_);
}

void StudyLog::Tick(const std::optional<StudyLogPoint>& playing) {
  if (!running_) return;
  // The ticks belong to the login session they were started for, as a play
  // belongs to one.
  if (!playing || session_ != CurrentSessionTicket()) {
    Stop();
    return;
  }
  if (reportOut_ || ++ticks_ < kTicksPerReport) return;
  ticks_ = 0;
  Report(*playing);
}

void StudyLog::Report(const StudyLogPoint& point) {
  const UiGuard guard = UiGuard::ForWindow(video_).And(SessionGuard(session_));
  reportOut_ = true;
  const bool started = StartWorkerThread([this, guard, point] {
    Json::Value answer;
    SendServiceRequest(StudyLogRequest(point.courseId, point.seconds), answer);
    PostToUi(guard, [this, answer = std::move(answer)] {
      reportOut_ = false;
      // Only an answer of the school is a verdict: no answer, or a body that
      // is none (an error page, garbage, an "s" that is no number), keeps the
      // last verdict, which was no refusal while the log runs.
      if (!IsServiceAnswer(answer)) return;
      AppSession::Instance().studyLogDoc = answer;
      if (IsServiceSuccess(answer)) return;
      Stop();
      ::SendMessage(::GetParent(video_), WM_LOGGED_IN_ELSEWHERE);
    });
  });
  if (!started) reportOut_ = false;
}
