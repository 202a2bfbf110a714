// The window runtime: windows, messages, loops, timers, threads, message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/runtime/message_box.h"
#include "ui/runtime/message_queue.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/termination_request.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"

namespace {

constexpr UINT WM_TEST = WM_USER + 1;

struct Message {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A window that records what it receives. `journal`, when set, gets one line
// per creation, close, destruction and final message, across windows.
class RecordingWindow : public CWindowWnd {
 public:
  explicit RecordingWindow(std::string name = "window", std::vector<std::string>* journal = nullptr)
      : name_(std::move(name)), journal_(journal) {}

  // Answers a message instead of the default procedure when it returns true.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> handler;
  std::vector<Message> received;

  int Count(UINT msg) const {
    int n = 0;
    for (const Message& m : received) n += m.msg == msg;
    return n;
  }

 protected:
  const char* GetWindowClassName() const override { return "RecordingWindow"; }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    received.push_back({uMsg, wParam, lParam});
    if (uMsg == WM_CREATE) Note("create");
    if (uMsg == WM_CLOSE) Note("close");
    if (uMsg == WM_DESTROY) Note("destroy");
    LRESULT result = 0;
    if (handler && handler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }

  void OnFinalMessage(HWND) override { Note("final"); }

 private:
  void Note(const char* what) {
    if (journal_) journal_->push_back(name_ + ":" + what);
  }

  std::string name_;
  std::vector<std::string>* journal_;
};

// Processes events until `done` holds; false after a generous bound.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    UiRuntime::ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits, without serving the UI thread's queue, until `done` holds; false
// after a generous bound.
bool WaitWithoutServing(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Waits, without serving the queue, until `count` workers wait for the UI thread.
bool WaitForWaitingCalls(std::size_t count) {
  return WaitWithoutServing([count] { return WaitingCallCount() == count; });
}

// Serves the queue until everything queued before this call has been handled
// (run or dropped): steps run in queuing order, so a marker queued last runs last.
bool ServeQueuedSteps() {
  const auto marker = std::make_shared<bool>(false);
  if (!PostToUi(UiGuard::Always(), [marker] { *marker = true; })) return false;
  return WaitUntil([&marker] { return *marker; });
}

// Ends every loop with the quit message (code -1) if a test's loop does not
// end by itself, so a fault fails the test instead of hanging it.
class LoopGuard {
 public:
  LoopGuard() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { PostQuitMessage(-1); });
    timer_.start(5000);
  }

 private:
  QTimer timer_;
};

HWND CreateTopLevel(CWindowWnd& window, HWND parent = nullptr, DWORD style = WS_VISIBLE) {
  return window.Create(parent, "test", style, 0, 100, 100, 200, 150);
}

void SendMouse(HWND hWnd, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
  QWidget* widget = NativeWidgetOf(hWnd);
  QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

TEST(WindowRuntime, CreateSendsWmCreateBeforeReturningAndShowsOnlyWithWsVisible) {
  for (const DWORD style : {DWORD{0}, WS_VISIBLE}) {
    RecordingWindow window;
    bool visibleDuringCreate = true;
    window.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
      if (msg == WM_CREATE) visibleDuringCreate = IsWindowVisible(window.GetHWND());
      return false;
    };
    const HWND hWnd = window.Create(nullptr, "Fenêtre", style, 0, 10, 20, 300, 200);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.front().msg, WM_CREATE);
    EXPECT_FALSE(visibleDuringCreate);
    EXPECT_EQ(IsWindowVisible(hWnd), style == WS_VISIBLE);
    EXPECT_EQ(WindowFromHandle(hWnd), &window);
    EXPECT_EQ(GetWindowText(hWnd), "Fenêtre");
    RECT client;
    ASSERT_TRUE(GetClientRect(hWnd, &client));
    EXPECT_EQ(client, (RECT{0, 0, 300, 200}));
  }
}

TEST(WindowRuntime, ChildWindowSitsInParentClientArea) {
  RecordingWindow parent, child;
  const HWND hParent = CreateTopLevel(parent);
  const HWND hChild = child.Create(hParent, "child", WS_CHILD | WS_VISIBLE, 0, 30, 40, 50, 60);
  ASSERT_NE(hChild, nullptr);
  EXPECT_EQ(GetParent(hChild), hParent);
  POINT origin{0, 0};
  ClientToScreen(hChild, &origin);
  POINT parentOrigin{30, 40};
  ClientToScreen(hParent, &parentOrigin);
  EXPECT_EQ(origin, parentOrigin);
  ShowWindow(hParent, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(hChild));  // visible only with all its parents
}

TEST(WindowRuntime, DestroyFollowsWindowsOrderForParentAndChild) {
  std::vector<std::string> journal;
  RecordingWindow parent("parent", &journal), child("child", &journal);
  const HWND hParent = CreateTopLevel(parent);
  const HWND hChild = child.Create(hParent, "child", WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50);
  ASSERT_NE(hChild, nullptr);

  parent.SendMessage(WM_CLOSE);

  const std::vector<std::string> expected = {"parent:create", "child:create", "parent:close", "parent:destroy",
                                             "child:destroy", "child:final",  "parent:final"};
  EXPECT_EQ(journal, expected);
  EXPECT_FALSE(IsWindow(hParent));
  EXPECT_FALSE(IsWindow(hChild));
  EXPECT_EQ(parent.GetHWND(), nullptr);
  EXPECT_EQ(NativeWidgetOf(hChild), nullptr);
  const std::vector<HWND> all = GetAllWindows();
  EXPECT_EQ(std::count(all.begin(), all.end(), hParent), 0);
}

#if !defined(NDEBUG)
// A worker reaches the UI thread only with a guarded step: debug and test
// builds stop one that sends or posts a window message, naming what it did.
TEST(WindowRuntimeDeathTest, AWorkerThatSendsOrPostsAMessageIsStopped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the UI runtime runs threads
  const struct {
    const char* routine;
    std::function<void(HWND)> call;
  } cases[] = {
      {"SendMessage", [](HWND hWnd) { SendMessage(hWnd, WM_TEST); }},
      {"PostMessage", [](HWND hWnd) { PostMessage(hWnd, WM_TEST); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    RecordingWindow window;
    const HWND hWnd = CreateTopLevel(window);
    EXPECT_DEATH(std::thread([&] { c.call(hWnd); }).join(),
                 std::string(c.routine) + " of message " + std::to_string(WM_TEST) + " was called off the UI thread");
    // The same from a step on the UI thread is the way, and it is not stopped.
    std::atomic<bool> handed{false};
    std::thread([&] { handed = PostToUi(UiGuard::ForWindow(hWnd), [&] { c.call(hWnd); }); }).join();
    EXPECT_TRUE(handed);
    EXPECT_TRUE(WaitUntil([&] { return window.Count(WM_TEST) == 1; }));
  }
}
#endif

// Answers WM_TEST with 1, so a 0 answer means the message was dropped.
void AnswerTestMessages(RecordingWindow& window) {
  window.handler = [](UINT msg, WPARAM, LPARAM, LRESULT& result) {
    result = 1;
    return msg == WM_TEST;
  };
}

TEST(WindowRuntime, MessagesToGoneWindowsAreDropped) {
  RecordingWindow window;
  AnswerTestMessages(window);
  const HWND hWnd = CreateTopLevel(window);
  EXPECT_TRUE(PostMessage(hWnd, WM_TEST));  // queued while the window lives
  DestroyWindow(hWnd);
  UiRuntime::ProcessPendingMessages();
  EXPECT_EQ(window.Count(WM_TEST), 0);
  EXPECT_EQ(SendMessage(hWnd, WM_TEST), 0);
  EXPECT_FALSE(PostMessage(hWnd, WM_TEST));
  EXPECT_FALSE(DestroyWindow(hWnd));
  EXPECT_EQ(SetTimer(hWnd, 1, 10), 0u);
  EXPECT_FALSE(ShowWindow(hWnd, SW_SHOW));
  EXPECT_EQ(WindowFromHandle(hWnd), nullptr);

  // A message sent behind a posted close finds the window gone.
  RecordingWindow target;
  AnswerTestMessages(target);
  const HWND hTarget = CreateTopLevel(target);
  LRESULT answer = -1;
  PostMessage(hTarget, WM_CLOSE);
  PostToUi(UiGuard::Always(), [&] { answer = SendMessage(hTarget, WM_TEST); });
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(target.Count(WM_TEST), 0);
}

// Messages posted on the UI thread and steps a worker hands over (which send
// their messages there) reach the window in the order they were queued.
TEST(WindowRuntime, PostedMessagesAndWorkersStepsKeepTheirOrder) {
  RecordingWindow window;
  const HWND hWnd = CreateTopLevel(window);
  std::vector<WPARAM> expected;
  for (WPARAM i = 0; i < 50; ++i) {
    EXPECT_TRUE(PostMessage(hWnd, WM_TEST, i));
    expected.push_back(i);
  }
  std::thread worker([&] {
    for (WPARAM i = 50; i < 100; ++i) PostToUi(UiGuard::ForWindow(hWnd), [hWnd, i] { SendMessage(hWnd, WM_TEST, i); });
  });
  worker.join();
  for (WPARAM i = 50; i < 150; ++i) expected.push_back(i);
  for (WPARAM i = 100; i < 150; ++i) EXPECT_TRUE(PostMessage(hWnd, WM_TEST, i));
  ASSERT_TRUE(WaitUntil([&] { return window.Count(WM_TEST) == 150; }));
  std::vector<WPARAM> got;
  for (const Message& m : window.received)
    if (m.msg == WM_TEST) got.push_back(m.wParam);
  EXPECT_EQ(got, expected);
}

TEST(WindowRuntime, QuitInsideNestedModalEndsEveryLoop) {
  for (const bool outerIsModal : {false, true}) {
    LoopGuard guard;
    RecordingWindow main, dialog;
    const HWND hMain = CreateTopLevel(main);
    CreateTopLevel(dialog, hMain, 0);
    UINT innerResult = 99;
    bool innerReturned = false;
    PostToUi(UiGuard::Always(), [&] {
      PostToUi(UiGuard::Always(), [] { PostQuitMessage(5); });
      innerResult = dialog.ShowModal();
      innerReturned = true;
    });
    if (outerIsModal) {
      EXPECT_EQ(main.ShowModal(), 0u);
    } else {
      EXPECT_EQ(UiRuntime::RunMessageLoop(), 5);
    }
    EXPECT_TRUE(innerReturned);
    EXPECT_EQ(innerResult, 0u);
    EXPECT_TRUE(IsWindow(dialog.GetHWND()));
    EXPECT_TRUE(IsWindowEnabled(hMain));
  }
  // The quit state ends with the outermost loop: a new loop runs normally.
  PostQuitMessage(3);
  EXPECT_EQ(UiRuntime::RunMessageLoop(), 3);
}

TEST(WindowRuntime, ShowModalReturnsTheCloseCodeWithTheParentDisabledMeanwhile) {
  RecordingWindow parent, dialog;
  const HWND hParent = CreateTopLevel(parent);
  const HWND hDialog = CreateTopLevel(dialog, hParent, 0);
  bool parentEnabled = true, dialogEnabled = false, dialogVisible = false;
  LoopGuard guard;
  PostToUi(UiGuard::Always(), [&] {
    parentEnabled = IsWindowEnabled(hParent);
    dialogEnabled = IsWindowEnabled(hDialog);
    dialogVisible = IsWindowVisible(hDialog);
    dialog.Close(7);
  });
  EXPECT_EQ(dialog.ShowModal(), 7u);
  EXPECT_FALSE(parentEnabled);
  EXPECT_TRUE(dialogEnabled);
  EXPECT_TRUE(dialogVisible);
  EXPECT_TRUE(IsWindowEnabled(hParent));
  EXPECT_FALSE(IsWindow(hDialog));
}

TEST(WindowRuntime, TimersDeliverTheirIdUntilKilled) {
  RecordingWindow window;
  const HWND hWnd = CreateTopLevel(window);
  auto timerCount = [&](UINT_PTR id) {
    int n = 0;
    for (const Message& m : window.received) n += m.msg == WM_TIMER && m.wParam == id;
    return n;
  };
  EXPECT_EQ(SetTimer(hWnd, 42, 1), 42u);
  EXPECT_EQ(SetTimer(hWnd, 42, 1), 42u);  // restarts the same timer
  ASSERT_TRUE(WaitUntil([&] { return timerCount(42) >= 3; }));
  EXPECT_TRUE(KillTimer(hWnd, 42));
  EXPECT_FALSE(KillTimer(hWnd, 42));
  const int fired = timerCount(42);
  SetTimer(hWnd, 43, 1);
  ASSERT_TRUE(WaitUntil([&] { return timerCount(43) >= 3; }));
  EXPECT_EQ(timerCount(42), fired);
  EXPECT_EQ(window.Count(WM_TIMER), timerCount(42) + timerCount(43));
}

// What the guards of one case look at. Every change to it happens on the UI
// thread; the counters are read by the test after the step was decided.
struct GuardWorld {
  RecordingWindow window;
  HWND hWnd = nullptr;
  std::shared_ptr<int> object = std::make_shared<int>(7);
  std::atomic<bool> first{true}, second{true};
  std::atomic<int> secondAsked{0}, askedOffUiThread{0};

  UiGuard Switch(std::atomic<bool>& which, std::atomic<int>* asked = nullptr) {
    return UiGuard([this, &which, asked] {
      askedOffUiThread += !UiRuntime::IsUiThread();
      if (asked) ++*asked;
      return which.load();
    });
  }
  UiGuard First() { return Switch(first); }
  UiGuard Second() { return Switch(second, &secondAsked); }
};

struct GuardCase {
  const char* name;
  std::function<UiGuard(GuardWorld&)> guard;
  // On the UI thread, after the step was handed over and before it may run.
  std::function<void(GuardWorld&)> beforeRun;
  bool runs;
  bool asksSecond;
};

const GuardCase kGuardCases[] = {
    {"live window", [](GuardWorld& w) { return UiGuard::ForWindow(w.hWnd); }, nullptr, true, false},
    {"window destroyed before the run", [](GuardWorld& w) { return UiGuard::ForWindow(w.hWnd); },
     [](GuardWorld& w) { DestroyWindow(w.hWnd); }, false, false},
    {"no window", [](GuardWorld&) { return UiGuard::ForWindow(nullptr); }, nullptr, false, false},
    {"live object", [](GuardWorld& w) { return UiGuard::ForObject(std::weak_ptr<int>(w.object)); }, nullptr, true,
     false},
    {"object gone before the run", [](GuardWorld& w) { return UiGuard::ForObject(std::weak_ptr<int>(w.object)); },
     [](GuardWorld& w) { w.object.reset(); }, false, false},
    {"predicate turned false before the run", [](GuardWorld& w) { return w.First(); },
     [](GuardWorld& w) { w.first = false; }, false, false},
    {"both hold", [](GuardWorld& w) { return w.First().And(w.Second()); }, nullptr, true, true},
    {"second turned false", [](GuardWorld& w) { return w.First().And(w.Second()); },
     [](GuardWorld& w) { w.second = false; }, false, true},
    {"first turned false", [](GuardWorld& w) { return w.First().And(w.Second()); },
     [](GuardWorld& w) { w.first = false; }, false, false},
    {"always", [](GuardWorld&) { return UiGuard::Always(); }, [](GuardWorld& w) { DestroyWindow(w.hWnd); }, true,
     false},
};

// A worker hands a step over, the UI thread changes the world, then serves
// the queue: the guard is asked there and then, not when the step was handed.
TEST(UiThread, GuardsAreCheckedOnTheUiThreadJustBeforeTheStepRuns) {
  for (const GuardCase& c : kGuardCases) {
    for (const bool waits : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (waits ? " (CallOnUi)" : " (PostToUi)"));
      GuardWorld world;
      world.hWnd = CreateTopLevel(world.window);
      std::atomic<int> ran{0}, ranOffUiThread{0}, dropped{0};
      std::atomic<int> handed{-1};  // what PostToUi or CallOnUi answered
      const auto step = [&] {
        ++ran;
        ranOffUiThread += !UiRuntime::IsUiThread();
      };
      std::thread worker([&] {
        UiGuard guard = c.guard(world);
        handed = waits ? CallOnUi(guard, step) : PostToUi(std::move(guard), step, [&] { ++dropped; });
      });
      if (waits) {
        EXPECT_TRUE(WaitForWaitingCalls(1));
      } else {
        worker.join();  // a post never waits
      }
      if (c.beforeRun) c.beforeRun(world);
      EXPECT_TRUE(ServeQueuedSteps());
      if (waits) {
        EXPECT_TRUE(WaitUntil([&] { return handed != -1; }));
        worker.join();
      }
      EXPECT_EQ(ran, c.runs ? 1 : 0);
      EXPECT_EQ(dropped, waits || c.runs ? 0 : 1);  // a post's dropped part, once for a dropped step
      EXPECT_EQ(ranOffUiThread, 0);
      EXPECT_EQ(handed, waits ? int{c.runs} : 1);
      EXPECT_EQ(world.askedOffUiThread, 0);
      EXPECT_EQ(world.secondAsked > 0, c.asksSecond);
      if (IsWindow(world.hWnd)) DestroyWindow(world.hWnd);
    }
  }
}

TEST(UiThread, CallOnUiFromAWorkerReturnsOnceTheStepRanWithItsEffectVisible) {
  std::vector<int> written;  // by the step on the UI thread, then read by the worker
  std::atomic<bool> done{false}, result{false}, stepOnUiThread{false};
  std::atomic<std::size_t> seenSize{0};
  std::atomic<int> seenSum{0};
  std::thread worker([&] {
    result = CallOnUi(UiGuard::Always(), [&] {
      stepOnUiThread = UiRuntime::IsUiThread();
      for (int i = 1; i <= 1000; ++i) written.push_back(i);
    });
    seenSize = written.size();
    int sum = 0;
    for (int v : written) sum += v;
    seenSum = sum;
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_TRUE(stepOnUiThread);
  EXPECT_EQ(seenSize, 1000u);
  EXPECT_EQ(seenSum, 500500);
}

TEST(UiThread, CallOnUiOnTheUiThreadRunsAtOnce) {
  std::vector<std::string> ran;
  PostToUi(UiGuard::Always(), [&] { ran.push_back("posted"); });
  EXPECT_TRUE(CallOnUi(UiGuard::Always(), [&] { ran.push_back("called"); }));
  EXPECT_FALSE(CallOnUi(UiGuard([] { return false; }), [&] { ran.push_back("refused"); }));
  EXPECT_EQ(ran, std::vector<std::string>{"called"});  // ahead of the queue
  // Inside a step of the queue as well: waiting for the queue there would never end.
  PostToUi(UiGuard::Always(), [&] { CallOnUi(UiGuard::Always(), [&] { ran.push_back("nested"); }); });
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_EQ(ran, (std::vector<std::string>{"called", "posted", "nested"}));
}

// A worker waiting for the UI thread when the runtime ends is released with
// false and its step never runs; one whose step is already running (the end
// came from inside it) still gets its step's end and true.
TEST(UiThread, CallersWaitingAtShutdownAreReleasedWithFalse) {
  std::atomic<bool> stepRan{false};
  std::atomic<int> queued{-1}, lateCall{-1}, latePost{-1};
  std::thread worker([&] { queued = CallOnUi(UiGuard::Always(), [&] { stepRan = true; }); });
  EXPECT_TRUE(WaitForWaitingCalls(1));
  ReleaseMessageQueue();
  worker.join();  // would hang if the worker were not released
  std::thread late([&] {
    lateCall = CallOnUi(UiGuard::Always(), [&] { stepRan = true; });
    latePost = PostToUi(UiGuard::Always(), [&] { stepRan = true; });
  });
  late.join();
  StopMessageQueue();
  StartMessageQueue();
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(lateCall, 0);
  EXPECT_EQ(latePost, 0);
  EXPECT_FALSE(stepRan);

  std::atomic<int> running{-1};
  std::atomic<std::size_t> waitingAfterRelease{0};
  std::atomic<bool> stepFinished{false};
  std::thread inside([&] {
    running = CallOnUi(UiGuard::Always(), [&] {
      ReleaseMessageQueue();
      waitingAfterRelease = WaitingCallCount();  // its caller still waits for it
      stepFinished = true;
    });
  });
  EXPECT_TRUE(WaitUntil([&] { return running != -1; }));
  inside.join();
  EXPECT_EQ(running, 1);
  EXPECT_EQ(waitingAfterRelease, 1u);
  EXPECT_TRUE(stepFinished);
  StopMessageQueue();
  StartMessageQueue();
}

// A step the runtime drops because it ends runs its dropped part once all
// the same, whether the post was refused or the step was still queued.
TEST(UiThread, AStepDroppedByTheRuntimesEndRunsItsDroppedPartOnce) {
  for (const bool queuedBeforeTheEnd : {false, true}) {
    SCOPED_TRACE(queuedBeforeTheEnd ? "queued, then stopped" : "refused");
    std::atomic<int> ran{0}, dropped{0}, handed{-1};
    const auto post = [&] {
      std::thread([&] {
        handed = PostToUi(
            UiGuard::Always(), [&] { ++ran; }, [&] { ++dropped; });
      }).join();
    };
    if (queuedBeforeTheEnd) post();
    ReleaseMessageQueue();
    if (!queuedBeforeTheEnd) post();
    StopMessageQueue();
    StartMessageQueue();
    EXPECT_TRUE(ServeQueuedSteps());
    EXPECT_EQ(handed, queuedBeforeTheEnd ? 1 : 0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(dropped, 1);
  }
}

TEST(UiThread, StepsRunInTheOrderTheyWereHandedOver) {
  std::vector<std::string> ran;  // UI thread only
  auto note = [&ran](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(PostToUi(UiGuard::Always(), note("ui" + std::to_string(i))));
    expected.push_back("ui" + std::to_string(i));
  }
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) PostToUi(UiGuard::Always(), note("before" + std::to_string(i)));
    PostToUi(UiGuard([] { return false; }), note("dropped"));
    CallOnUi(UiGuard::Always(), note("call"));
    for (int i = 0; i < 20; ++i) PostToUi(UiGuard::Always(), note("after" + std::to_string(i)));
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(ServeQueuedSteps());
  for (int i = 0; i < 20; ++i) expected.push_back("before" + std::to_string(i));
  expected.push_back("call");
  for (int i = 0; i < 20; ++i) expected.push_back("after" + std::to_string(i));
  EXPECT_EQ(ran, expected);
}

TEST(UiLatest, AWorkerPublishesWithoutWaitingAndTheNewestValueArrives) {
  std::vector<int> applied;  // UI thread only
  UiLatest<int> latest(UiGuard::Always(), [&](const int& value) { applied.push_back(value); });
  constexpr int kLast = 10000;
  std::atomic<bool> published{false};
  std::thread worker([&] {
    for (int i = 1; i <= kLast; ++i) latest.Publish(i);
    published = true;
  });
  // The UI thread does not serve its queue meanwhile: a Publish that waited
  // for it would never end.
  const bool finishedUnserved = WaitWithoutServing([&] { return published.load(); });
  EXPECT_TRUE(finishedUnserved);
  if (!finishedUnserved) WaitUntil([&] { return published.load(); });  // let the worker end
  worker.join();
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_EQ(applied, std::vector<int>{kLast});  // one delivery for the whole burst
}

TEST(UiLatest, PublishingAfterADeliveryDeliversAgain) {
  std::vector<int> applied;
  UiLatest<int> latest(UiGuard::Always(), [&](const int& value) { applied.push_back(value); });
  latest.Publish(1);
  EXPECT_TRUE(ServeQueuedSteps());
  latest.Publish(2);
  latest.Publish(3);
  EXPECT_TRUE(ServeQueuedSteps());
  std::thread worker([&] { latest.Publish(4); });
  worker.join();
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_EQ(applied, (std::vector<int>{1, 3, 4}));
}

TEST(UiLatest, ValuesPublishedWhileTheGuardFailsAreDroppedAndLaterOnesArrive) {
  std::atomic<bool> open{false};
  std::vector<int> applied;
  UiLatest<int> latest(UiGuard([&] { return open.load(); }), [&](const int& value) { applied.push_back(value); });
  latest.Publish(1);
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_TRUE(applied.empty());
  open = true;
  latest.Publish(2);
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_EQ(applied, std::vector<int>{2});
}

TEST(UiLatest, DestroyedWithADeliveryQueuedItAppliesNothing) {
  std::vector<int> applied;
  auto latest = std::make_unique<UiLatest<int>>(UiGuard::Always(), [&](const int& value) { applied.push_back(value); });
  latest->Publish(1);
  latest.reset();
  EXPECT_TRUE(ServeQueuedSteps());
  EXPECT_TRUE(applied.empty());
}

// A delivery the runtime drops without running it, because it refused the
// post or stopped with it queued, must not keep later values from arriving.
TEST(UiLatest, ADeliveryDroppedByTheRuntimeDoesNotBlockLaterOnes) {
  for (const bool queuedBeforeTheEnd : {false, true}) {
    SCOPED_TRACE(queuedBeforeTheEnd ? "queued, then stopped" : "refused");
    std::vector<int> applied;
    UiLatest<int> latest(UiGuard::Always(), [&](const int& value) { applied.push_back(value); });
    if (queuedBeforeTheEnd) latest.Publish(1);
    ReleaseMessageQueue();
    if (!queuedBeforeTheEnd) latest.Publish(1);
    StopMessageQueue();
    StartMessageQueue();
    latest.Publish(2);
    EXPECT_TRUE(ServeQueuedSteps());
    EXPECT_EQ(applied, std::vector<int>{2});
  }
}

TEST(WindowRuntime, MessageBoxHookGetsTextAndCaptionFromWorkers) {
  struct Shown {
    std::string text, caption;
    bool onUiThread;
  };
  std::vector<Shown> shown;
  SetMessageBoxHook([&](const std::string& text, const std::string& caption) {
    shown.push_back({text, caption, UiRuntime::IsUiThread()});
  });
  std::atomic<size_t> seenAfterBlockingBox{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    PostMessageBox("queued", "Later");
    EXPECT_EQ(MessageBox(nullptr, "blocking", "Now"), static_cast<int>(IDOK));
    seenAfterBlockingBox = shown.size();
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  SetMessageBoxHook({});
  EXPECT_EQ(seenAfterBlockingBox, 2u);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "queued");
  EXPECT_EQ(shown[0].caption, "Later");
  EXPECT_EQ(shown[1].text, "blocking");
  EXPECT_EQ(shown[1].caption, "Now");
  EXPECT_TRUE(shown[0].onUiThread && shown[1].onUiThread);
}

TEST(WindowRuntime, MessageBoxShowsOverItsOwnerAndEndsWithTheQuitMessage) {
  RecordingWindow owner;
  const HWND hOwner = CreateTopLevel(owner);
  QString title, text;
  QWidget* parent = nullptr;
  LoopGuard guard;
  PostToUi(UiGuard::Always(), [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      text = box->text();
      parent = box->parentWidget();
    }
    PostQuitMessage(0);
  });
  EXPECT_EQ(MessageBox(hOwner, "Lesson saved"), static_cast<int>(IDOK));
  EXPECT_EQ(text, "Lesson saved");
  EXPECT_EQ(title, QCoreApplication::applicationName());  // no caption given
  EXPECT_EQ(parent, NativeWidgetOf(hOwner));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WindowRuntime, ActivatingAnotherWindowTakesTheFocusFromTheFirst) {
  RecordingWindow first, second;
  const HWND hFirst = CreateTopLevel(first);
  ASSERT_TRUE(WaitUntil([&] { return first.Count(WM_SETFOCUS) > 0; }));
  EXPECT_EQ(GetFocus(), hFirst);
  CreateTopLevel(second);
  ASSERT_TRUE(WaitUntil([&] { return first.Count(WM_KILLFOCUS) > 0; }));
  EXPECT_TRUE(WaitUntil([&] { return second.Count(WM_SETFOCUS) > 0; }));
  bool deactivated = false;
  for (const Message& m : first.received) deactivated |= m.msg == WM_NCACTIVATE && m.wParam == FALSE;
  EXPECT_TRUE(deactivated);
  EXPECT_EQ(GetFocus(), second.GetHWND());
}

TEST(WindowRuntime, CenterWindowCentresOnTheOwnerAndKeepsTheWindowOnScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    bool owned;
    QPoint ownerAt;
    QPoint expected;
  };
  const Case cases[] = {
      {true, screen.topLeft() + QPoint(100, 100), screen.topLeft() + QPoint(150, 150)},
      {true, screen.topLeft() - QPoint(150, 100), screen.topLeft()},
      {false, {}, screen.topLeft() + QPoint((screen.width() - 100) / 2, (screen.height() - 50) / 2)},
  };
  for (const Case& c : cases) {
    RecordingWindow owner, dialog;
    const HWND hOwner = owner.Create(nullptr, "owner", WS_VISIBLE, 0, c.ownerAt.x(), c.ownerAt.y(), 200, 150);
    const HWND hDialog = dialog.Create(c.owned ? hOwner : nullptr, "dialog", 0, 0, 0, 0, 100, 50);
    dialog.CenterWindow();
    RECT rc;
    ASSERT_TRUE(GetWindowRect(hDialog, &rc));
    EXPECT_EQ(QPoint(rc.left, rc.top), c.expected);
  }
}

// A window whose top 30 pixels are its caption.
class CaptionWindow : public RecordingWindow {
 public:
  CaptionWindow() {
    handler = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
      if (msg != WM_NCHITTEST) return false;
      POINT pt{GetXLParam(lParam), GetYLParam(lParam)};
      ScreenToClient(GetHWND(), &pt);
      result = pt.y < 30 ? HTCAPTION : HTCLIENT;
      return true;
    };
  }
};

TEST(WindowRuntime, PressOnTheCaptionIsNotAClientPress) {
  CaptionWindow window;
  const HWND hWnd = CreateTopLevel(window);
  SendMouse(hWnd, QEvent::MouseButtonPress, {10, 50}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(hWnd, QEvent::MouseButtonRelease, {10, 50}, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(window.Count(WM_LBUTTONDOWN), 1);
  EXPECT_EQ(window.Count(WM_LBUTTONUP), 1);

  SendMouse(hWnd, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(window.Count(WM_LBUTTONDOWN), 1);
  ASSERT_EQ(window.Count(WM_NCLBUTTONDOWN), 1);
  for (const Message& m : window.received) {
    if (m.msg == WM_NCLBUTTONDOWN) {
      EXPECT_EQ(m.wParam, static_cast<WPARAM>(HTCAPTION));
    }
  }

  // Where the window system cannot move it, the window follows the mouse.
  RECT before, after;
  GetWindowRect(hWnd, &before);
  SendMouse(hWnd, QEvent::MouseMove, {30, 25}, Qt::NoButton, Qt::LeftButton);
  SendMouse(hWnd, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  GetWindowRect(hWnd, &after);
  EXPECT_EQ(after.left - before.left, 20);
  EXPECT_EQ(after.top - before.top, 15);
  EXPECT_EQ(window.Count(WM_LBUTTONUP), 1);
}

TEST(WindowRuntime, CaptionDoubleClickMaximisesOnlyWithMaximizeBox) {
  for (const DWORD style : {WS_VISIBLE, WS_VISIBLE | WS_MAXIMIZEBOX}) {
    CaptionWindow window;
    const HWND hWnd = CreateTopLevel(window, nullptr, style);
    SendMouse(hWnd, QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window.Count(WM_NCLBUTTONDBLCLK), 1);
    EXPECT_EQ(window.Count(WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(IsZoomed(hWnd), (style & WS_MAXIMIZEBOX) != 0);
  }
}

TEST(WindowRuntime, SystemCommandsMinimiseMaximiseRestoreAndClose) {
  RecordingWindow window;
  const HWND hWnd = CreateTopLevel(window);
  auto lastSizeKind = [&] {
    WPARAM kind = ~WPARAM{0};
    for (const Message& m : window.received)
      if (m.msg == WM_SIZE) kind = m.wParam;
    return kind;
  };
  struct Step {
    WPARAM command;
    bool iconic, zoomed;
    WPARAM sizeKind;
  };
  const Step steps[] = {{SC_MINIMIZE, true, false, SIZE_MINIMIZED},
                        {SC_RESTORE, false, false, SIZE_RESTORED},
                        {SC_MAXIMIZE, false, true, SIZE_MAXIMIZED}};
  for (const Step& step : steps) {
    window.SendMessage(WM_SYSCOMMAND, step.command);
    UiRuntime::ProcessPendingMessages();  // the window system's answer
    EXPECT_EQ(IsIconic(hWnd), step.iconic) << step.command;
    EXPECT_EQ(IsZoomed(hWnd), step.zoomed) << step.command;
    EXPECT_EQ(lastSizeKind(), step.sizeKind) << step.command;
  }
  window.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_EQ(window.Count(WM_CLOSE), 1);
  EXPECT_FALSE(IsWindow(hWnd));
}

TEST(WindowRuntime, PaintRequestsDrawTheClientArea) {
  for (const bool paints : {false, true}) {
    RecordingWindow window;
    window.handler = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
      if (msg != WM_PAINT || !paints) return false;
      const auto* request = reinterpret_cast<const PaintRequest*>(wParam);
      const RECT& r = request->dirty;
      request->painter->fillRect(r.left, r.top, r.Width(), r.Height(), Qt::red);
      return true;
    };
    const HWND hWnd = CreateTopLevel(window);
    const QImage image = NativeWidgetOf(hWnd)->grab().toImage();
    EXPECT_GT(window.Count(WM_PAINT), 0);
    EXPECT_EQ(image.pixelColor(5, 5), paints ? QColor(Qt::red) : QColor(Qt::black));
  }
}

TEST(WindowRuntime, KeysBecomeVirtualKeysAndCharacters) {
  struct Case {
    Qt::Key key;
    QString text;
    WPARAM vk;
  };
  const Case cases[] = {
      {Qt::Key_A, "a", 'A'},       {Qt::Key_7, "7", '7'},       {Qt::Key_Return, "\r", VK_RETURN},
      {Qt::Key_Tab, "\t", VK_TAB}, {Qt::Key_F5, "", VK_F1 + 4}, {Qt::Key_Escape, "\x1b", VK_ESCAPE},
      {Qt::Key_Left, "", VK_LEFT},
  };
  for (const Case& c : cases) {
    RecordingWindow window;
    const HWND hWnd = CreateTopLevel(window);
    window.received.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
    QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, c.text);
    QCoreApplication::sendEvent(NativeWidgetOf(hWnd), &press);
    QCoreApplication::sendEvent(NativeWidgetOf(hWnd), &release);
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Message& m : window.received)
      if (m.msg == WM_KEYDOWN || m.msg == WM_CHAR || m.msg == WM_KEYUP) got.emplace_back(m.msg, m.wParam);
    std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, c.vk}};
    if (!c.text.isEmpty()) expected.emplace_back(WM_CHAR, c.text.at(0).unicode());
    expected.emplace_back(WM_KEYUP, c.vk);
    EXPECT_EQ(got, expected) << "key " << c.key;
  }
}

TEST(WindowRuntime, WheelCarriesNotchesInTheHighWord) {
  RecordingWindow window;
  const HWND hWnd = CreateTopLevel(window);
  QWidget* widget = NativeWidgetOf(hWnd);
  const QPointF local(20, 30);
  QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
  ASSERT_EQ(window.Count(WM_MOUSEWHEEL), 1);
  for (const Message& m : window.received) {
    if (m.msg != WM_MOUSEWHEEL) continue;
    EXPECT_EQ(GetWheelDelta(m.wParam), -240);
    POINT pt{GetXLParam(m.lParam), GetYLParam(m.lParam)};
    ScreenToClient(hWnd, &pt);
    EXPECT_EQ(pt, (POINT{20, 30}));
  }
}

// SIGTERM and SIGINT ask the program to end: the request runs once, on the
// UI thread, from whichever loop runs when the signal came, whatever thread
// the handler ran on; a second signal while the program ends is ignored.
TEST(TerminationRequest, ASignalCallsTheRequestOnceOnTheUiThreadFromTheLoopThatRuns) {
  struct sigaction before[2];
  ::sigaction(SIGTERM, nullptr, &before[0]);
  ::sigaction(SIGINT, nullptr, &before[1]);
  const struct {
    int signal;
    bool fromWorker;  // the handler runs on a worker
    bool inModal;     // a modal dialog's loop serves the request
  } cases[] = {
      {SIGTERM, false, false},
      {SIGINT, true, false},
      {SIGTERM, true, true},
      {SIGINT, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signal == SIGTERM ? "SIGTERM" : "SIGINT") + (c.fromWorker ? " from a worker" : "") +
                 (c.inModal ? " in a modal loop" : ""));
    LoopGuard guard;
    int calls = 0;
    bool onUiThread = false;
    OnTerminationRequest([&] {
      ++calls;
      onUiThread = UiRuntime::IsUiThread();
      ::raise(c.signal);  // again, while the program ends
      PostQuitMessage(0);
    });
    // Raised before the loop runs, as during the program's start: the request waits for it.
    if (c.fromWorker) {
      std::thread([&] { ::raise(c.signal); }).join();
    } else {
      ::raise(c.signal);
    }
    if (c.inModal) {
      RecordingWindow owner, dialog;
      CreateTopLevel(dialog, CreateTopLevel(owner), 0);
      EXPECT_EQ(dialog.ShowModal(), 0u);  // the quit message ended it
    } else {
      EXPECT_EQ(UiRuntime::RunMessageLoop(), 0);
    }
    // The second signal is in the pipe already: serving it calls nothing.
    UiRuntime::ProcessPendingMessages();
    UiRuntime::ProcessPendingMessages();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onUiThread);
  }
  // Given back, both signals have the action they had before.
  OnTerminationRequest({});
  struct sigaction after[2];
  ::sigaction(SIGTERM, nullptr, &after[0]);
  ::sigaction(SIGINT, nullptr, &after[1]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(after[i].sa_handler, before[i].sa_handler) << i;
}

}  // namespace
