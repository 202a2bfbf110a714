#include "player/play_checks.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "flow/login_session.h"
#include "net/service_requests.h"
#include "player/media_window.h"
#include "store/app_session.h"
#include "ui/runtime/message_box.h"
#include "ui/runtime/ui_thread.h"
#include "window/messages.h"

namespace {

constexpr int kTicksPerReport = 1000;

// Shared by every study log worker there ever is.
std::atomic<int> g_studyLogTicks{0};

HWND MainWindowOf(const CMediaDlg& video) { return ::GetParent(video.GetHWND()); }

}  // namespace

void StartPlayVerify(CMediaDlg& video, const std::string& classId) {
  const UiGuard guard = UiGuard::ForWindow(video.GetHWND()).And(SessionGuard(CurrentSessionTicket()));
  CMediaDlg* window = &video;
  StartWorkerThread([guard, window, classId] {
    Json::Value answer;  // fresh: no answer at all is a refusal
    SendServiceRequest(PlayVerifyRequest(classId), answer);
    if (IsServiceSuccess(answer)) return;
    PostToUi(guard, [window] {
      window->StopPlayback();
      ::SendMessage(MainWindowOf(*window), WM_LOGOUT);  // the logout comes before the box
      MessageBox(MainWindowOf(*window), kNoRightToWatchText);
    });
  });
}

std::chrono::milliseconds StudyLog::TickLength() {
  if (const char* text = std::getenv("ORVIK_STUDY_LOG_TICK_MS"); text != nullptr && *text != '\0') {
    const long ms = std::strtol(text, nullptr, 10);
    if (ms > 0) return std::chrono::milliseconds(ms);
  }
  return std::chrono::milliseconds(300);
}

void StudyLog::EnsureRunning(CMediaDlg& video) {
  if (running_ && session_ == CurrentSessionTicket()) return;
  running_ = true;
  session_ = CurrentSessionTicket();
  const UiGuard guard = UiGuard::ForWindow(video.GetHWND()).And(SessionGuard(CurrentSessionTicket()));
  CMediaDlg* window = &video;
  StartWorkerThread([this, guard, window] {
    const auto tick = TickLength();
    for (;;) {
      // The player is looked at on the UI thread, where it is replaced and
      // released; deciding to end there too means a new play never finds a
      // worker on its way out.
      bool playing = false;
      std::string courseid;
      long long seconds = 0;
      const bool ran = CallOnUi(guard, [&] {
        playing = window->HasPlayer();
        if (!playing) {
          running_ = false;
          return;
        }
        courseid = window->CurrentCourseId();
        seconds = window->Engine().Time() / 1000;
      });
      if (!ran || !playing) return;
      std::this_thread::sleep_for(tick);
      if (g_studyLogTicks.fetch_add(1) + 1 < kTicksPerReport) continue;
      g_studyLogTicks = 0;
      Json::Value answer;
      SendServiceRequest(StudyLogRequest(courseid, seconds), answer);
      bool refused = false;
      const bool handed = CallOnUi(guard, [&] {
        AppSession& session = AppSession::Instance();
        // Only an answer of the school is a verdict: no answer, or a body
        // that is none (an error page, garbage, an "s" that is no number),
        // keeps the last verdict, which was no refusal while this runs.
        if (IsServiceAnswer(answer)) session.studyLogDoc = answer;
        refused = IsServiceAnswer(answer) && !IsServiceSuccess(answer);
        if (refused) {
          running_ = false;
          ::SendMessage(MainWindowOf(*window), WM_LOGGED_IN_ELSEWHERE);
        }
      });
      if (!handed || refused) return;
    }
  });
}
