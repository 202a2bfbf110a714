#pragma once
// The service's checks on a streamed lesson. The purchase check asks once
// whether the account may watch the class; a refusal stops the lesson, logs
// out and says so. The study log reports the play time every 300 seconds of
// playing and ends the session with the "logged in elsewhere" notice when the
// service refuses (a report that gets no answer of the school changes
// nothing). Both run on workers and hand everything they change to the
// UI thread, guarded by the video window and the login session they were
// started for. UI thread only, unless a function says otherwise.

#include <chrono>
#include <cstdint>
#include <string>

#include "ui/runtime/win_types.h"

class CMediaDlg;

// The text shown when the service refuses the purchase check.
inline constexpr const char* kNoRightToWatchText = "您没有权限观看本节课程！";

// Starts the purchase check of class `classId` for the lesson playing in `video`.
void StartPlayVerify(CMediaDlg& video, const std::string& classId);

// The study log: one worker at most, which follows whatever lesson the video
// window plays and ends once it plays none.
class StudyLog {
 public:
  // The wait between two ticks; a report follows every 1000 ticks. The
  // variable ORVIK_STUDY_LOG_TICK_MS shortens it for tests.
  static std::chrono::milliseconds TickLength();

  // Starts the worker for `video` unless one runs already for this login session.
  void EnsureRunning(CMediaDlg& video);

 private:
  // UI thread: whether a worker runs, and for which login session (a worker
  // of an ended session stops at its next hand-off and never clears this).
  bool running_ = false;
  std::uint64_t session_ = 0;
};
