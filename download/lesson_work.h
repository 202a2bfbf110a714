#pragma once
// The download engine's work that waits for a transfer's threads or for the
// disk: making and starting a transfer, stopping one, deleting a lesson's
// files, saving on the way out. It runs on short-lived workers, never on the
// UI thread. The work asked for one lesson runs in the order it was asked,
// one piece at a time, so a transfer of a lesson starts only after the
// earlier one of the same file stopped and after its files were deleted.
// Any thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class LessonWork {
 public:
  LessonWork() = default;
  // Waits for all the work asked so far.
  ~LessonWork();
  LessonWork(const LessonWork&) = delete;
  LessonWork& operator=(const LessonWork&) = delete;

  // Runs `work` on a worker after the work asked earlier for `lesson`.
  // When no worker can be started it runs at once, on the caller's thread.
  void Run(const std::string& lesson, std::function<void()> work);
  // Waits until the work asked for `lesson` so far is done. Not in the UI
  // thread's work: it may wait for a transfer's threads.
  void AwaitLesson(const std::string& lesson);
  // Waits until no work is left (the program's end, a test).
  void AwaitAll();

 private:
  void Drain(const std::string& lesson);

  std::mutex lock_;
  std::condition_variable done_;
  // Under lock_: the work of each lesson not yet done, the front one running.
  std::map<std::string, std::deque<std::function<void()>>> queues_;
};
