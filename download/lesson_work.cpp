/*
 * Keeps one queue per lesson: Run starts a worker for an idle lesson and otherwise only appends,
 * and Drain empties the queue, then erases it. The awaits wait for that erasure.
 */
#include "download/lesson_work.h"

#include "core/thread_role.h"
#include "ui/runtime/ui_thread.h"

LessonWork::~LessonWork() { AwaitAll(); }

void LessonWork::Run(const std::string& lesson, std::function<void()> work) {
  {
    std::lock_guard hold(lock_);
    std::deque<std::function<void()>>& queue = queues_[lesson];
    queue.push_back(std::move(work));
    if (queue.size() > 1) return;  // the lesson's worker takes it after the earlier work
  }
  if (!StartWorkerThread([this, lesson] { Drain(lesson); })) Drain(lesson);
}

void LessonWork::Drain(const std::string& lesson) {
  std::unique_lock hold(lock_);
  for (;;) {
    // The emptied front stays queued while it runs, so Run sees a busy lesson and starts no second
    // worker.
    std::function<void()> work = std::move(queues_[lesson].front());
    hold.unlock();
    work();
    hold.lock();
    std::deque<std::function<void()>>& queue = queues_[lesson];
    queue.pop_front();
    if (queue.empty()) break;
  }
  queues_.erase(lesson);
  // Notified under the lock, so the destructor cannot free done_ before this call ends.
  done_.notify_all();
}

void LessonWork::AwaitLesson(const std::string& lesson) {
  RefuseOnUiThread("LessonWork::AwaitLesson");
  std::unique_lock hold(lock_);
  done_.wait(hold, [&] { return !queues_.contains(lesson); });
}

void LessonWork::AwaitAll() {
  std::unique_lock hold(lock_);
  done_.wait(hold, [&] { return queues_.empty(); });
}
