#pragma once
// The study log of a streamed lesson: while the video window has a player,
// a UI timer of the window ticks, and every 1000 ticks (300 seconds) one
// short worker reports the lesson and how far it played to the school. A
// refusal of the school ends the login session with the "logged in
// elsewhere" notice; a report that gets no answer of the school changes
// nothing. The report's answer comes back guarded by the video window and
// the login session it was sent for. UI thread only, unless a function says
// otherwise.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/runtime/win_types.h"

// What a report says: the lesson playing and where it stands.
struct StudyLogPoint {
  std::string courseId;
  long long seconds = 0;
};

class StudyLog {
 public:
  // The time between two ticks. The variable ORVIK_STUDY_LOG_TICK_MS
  // shortens it for tests. Any thread.
  static std::chrono::milliseconds TickLength();

  // Starts the ticks on timer `timer` of the video window `video`, unless
  // they run already for this login session.
  void EnsureRunning(HWND video, UINT_PTR timer);
  // The video window's WM_TIMER of that timer, with what it plays; without
  // a player (nullopt) the ticks stop until the next EnsureRunning.
  void Tick(const std::optional<StudyLogPoint>& playing);

 private:
  void Stop();
  void Report(const StudyLogPoint& point);

  HWND video_ = nullptr;
  UINT_PTR timer_ = 0;
  bool running_ = false;
  std::uint64_t session_ = 0;  // the login session the ticks run for
  int ticks_ = 0;              // since the last report, across lessons
  // A report is out: the ticks wait for its answer, as the school judges
  // one report at a time. Cleared by its answer, or by a new login session
  // when the one it was sent for ended first.
  bool reportOut_ = false;
};
