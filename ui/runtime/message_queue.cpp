// The UI thread's queue: one receiver object takes every queued task as an
// event, so tasks from all threads run in the order they were posted.
#include "ui/runtime/message_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/thread_role.h"

namespace {

const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TaskEvent : public QEvent {
 public:
  explicit TaskEvent(std::function<void()> task) : QEvent(kTaskEvent), task_(std::move(task)) {}
  void Run() { task_(); }

 private:
  std::function<void()> task_;
};

class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override;
};

// A worker's call waiting for the UI thread. `finished` is set when the task
// ran (`ran`) or when the queue released the caller. A task that has started
// runs to its end before its caller goes on: it may use the caller's stack.
struct PendingCall {
  const std::function<void()>* task = nullptr;
  bool started = false;
  bool finished = false;
  bool ran = false;
};

// Guards the receiver and the waiting calls; workers post under it so the
// receiver cannot disappear between the check and the post.
std::mutex g_mutex;
std::condition_variable g_finished;
Dispatcher* g_receiver = nullptr;
std::vector<std::shared_ptr<PendingCall>> g_waiting;

bool Dispatcher::event(QEvent* e) {
  // Events reach the receiver only posted under g_mutex. Taking it here orders
  // everything the poster did before the post ahead of the run by a lock of
  // the queue's own, not only through Qt's event queue, whose locks the thread
  // sanitizer cannot see.
  { std::lock_guard lock(g_mutex); }
  if (e->type() != kTaskEvent) return QObject::event(e);
  const UiWorkScope work;
  static_cast<TaskEvent*>(e)->Run();
  return true;
}

// UI thread only.
std::unique_ptr<Dispatcher> g_dispatcher;
std::vector<QEventLoop*> g_loops;
bool g_quit = false;
int g_exitCode = 0;

void FinishCall(const std::shared_ptr<PendingCall>& call, bool ran) {
  call->finished = true;
  call->ran = ran;
  g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), call), g_waiting.end());
}

void RunPendingCall(const std::shared_ptr<PendingCall>& call) {
  {
    std::lock_guard lock(g_mutex);
    if (call->finished) return;  // released at shutdown: the caller has gone on
    call->started = true;
  }
  (*call->task)();
  {
    std::lock_guard lock(g_mutex);
    FinishCall(call, true);
  }
  g_finished.notify_all();
}

}  // namespace

void StartMessageQueue() {
  MarkUiThread();
  g_dispatcher = std::make_unique<Dispatcher>();
  std::lock_guard lock(g_mutex);
  g_receiver = g_dispatcher.get();
}

void ReleaseMessageQueue() {
  {
    std::lock_guard lock(g_mutex);
    g_receiver = nullptr;
    // A call already running on the UI thread (the release came from inside
    // it) still finishes normally; every other caller goes on at once.
    std::erase_if(g_waiting, [](const std::shared_ptr<PendingCall>& call) {
      if (call->started) return false;
      call->finished = true;
      return true;
    });
  }
  g_finished.notify_all();
}

void StopMessageQueue() {
  ReleaseMessageQueue();
  g_dispatcher.reset();  // its queued events go with it
  g_loops.clear();
  g_quit = false;
  g_exitCode = 0;
  UnmarkUiThread();
}

bool IsMessageQueueThread() { return OnUiThread(); }

std::size_t WaitingCallCount() {
  std::lock_guard lock(g_mutex);
  return g_waiting.size();
}

bool PostUiTask(std::function<void()> task) {
  std::lock_guard lock(g_mutex);
  if (!g_receiver) return false;
  QCoreApplication::postEvent(g_receiver, new TaskEvent(std::move(task)));
  return true;
}

bool CallOnUiThread(const std::function<void()>& task) {
  auto call = std::make_shared<PendingCall>();
  call->task = &task;
  std::unique_lock lock(g_mutex);
  if (!g_receiver) return false;
  g_waiting.push_back(call);
  QCoreApplication::postEvent(g_receiver, new TaskEvent([call] { RunPendingCall(call); }));
  g_finished.wait(lock, [&] { return call->finished; });
  return call->ran;
}

void RequestQuit(int exitCode) {
  g_quit = true;
  g_exitCode = exitCode;
  for (QEventLoop* loop : g_loops) loop->exit(exitCode);
}

bool QuitRequested() { return g_quit; }

std::optional<int> RunUiLoop(QEventLoop& loop) {
  if (!g_quit) {
    g_loops.push_back(&loop);
    loop.exec();
    g_loops.pop_back();
  }
  std::optional<int> quitCode;
  if (g_quit) quitCode = g_exitCode;
  if (g_loops.empty()) g_quit = false;
  return quitCode;
}
