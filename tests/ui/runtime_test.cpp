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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/runtime/message_box.h"
#include "ui/runtime/message_queue.h"
#include "ui/runtime/native_host.h"
#include "ui/runtime/threads.h"
#include "ui/runtime/ui_runtime.h"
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

TEST(WindowRuntime, SendMessageFromWorkerRunsOnUiThreadAndReturnsItsResult) {
  RecordingWindow window;
  bool ranOnUiThread = false;
  window.handler = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
    if (msg != WM_TEST) return false;
    ranOnUiThread = UiRuntime::IsUiThread();
    result = static_cast<LRESULT>(wParam * 2);
    return true;
  };
  const HWND hWnd = CreateTopLevel(window);
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] { answer = SendMessage(hWnd, WM_TEST, 21); });
  EXPECT_TRUE(WaitUntil([&] { return answer != -1; }));
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(ranOnUiThread);
}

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

  // A worker's call queued behind the window's end gets 0.
  RecordingWindow target;
  AnswerTestMessages(target);
  const HWND hTarget = CreateTopLevel(target);
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] {
    PostMessage(hTarget, WM_CLOSE);
    answer = SendMessage(hTarget, WM_TEST);
  });
  EXPECT_TRUE(WaitUntil([&] { return answer != -1; }));
  worker.join();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(target.Count(WM_TEST), 0);
}

// The runtime releases the queue when it shuts down: a worker calling the UI
// thread gets 0, whether its call was queued before the release or not.
TEST(WindowRuntime, WorkerWaitingForTheUiThreadIsReleasedWhenTheQueueStops) {
  std::atomic<bool> calling{false};
  std::atomic<LRESULT> answer{-1};
  RecordingWindow window;
  AnswerTestMessages(window);
  const HWND hWnd = CreateTopLevel(window);
  std::thread worker([&] {
    calling = true;
    answer = SendMessage(hWnd, WM_TEST);
  });
  while (!calling) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // most likely queued by now
  ReleaseMessageQueue();
  worker.join();  // would hang if the worker were not released
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(window.Count(WM_TEST), 0);
  StopMessageQueue();
  StartMessageQueue();
}

TEST(WindowRuntime, PostedMessagesKeepTheirOrderAcrossThreads) {
  RecordingWindow window;
  const HWND hWnd = CreateTopLevel(window);
  std::vector<WPARAM> expected;
  for (WPARAM i = 0; i < 50; ++i) {
    EXPECT_TRUE(PostMessage(hWnd, WM_TEST, i));
    expected.push_back(i);
  }
  std::thread worker([&] {
    for (WPARAM i = 50; i < 100; ++i) PostMessage(hWnd, WM_TEST, i);
  });
  worker.join();
  for (WPARAM i = 50; i < 100; ++i) expected.push_back(i);
  ASSERT_TRUE(WaitUntil([&] { return window.Count(WM_TEST) == 100; }));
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
    PostToUiThread([&] {
      PostToUiThread([] { PostQuitMessage(5); });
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
  PostToUiThread([&] {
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

TEST(WindowRuntime, RunOnUiThreadSkipsStepsOfGoneWindows) {
  RecordingWindow alive, gone;
  const HWND hAlive = CreateTopLevel(alive);
  const HWND hGone = CreateTopLevel(gone);
  DestroyWindow(hGone);
  std::atomic<int> ranAlive{0}, ranGone{0}, ranOnUi{0};
  std::atomic<bool> aliveResult{false}, goneResult{true}, done{false};
  std::thread worker([&] {
    aliveResult = RunOnUiThread(hAlive, [&] {
      ++ranAlive;
      ranOnUi += UiRuntime::IsUiThread();
    });
    goneResult = RunOnUiThread(hGone, [&] { ++ranGone; });
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(aliveResult);
  EXPECT_EQ(ranAlive, 1);
  EXPECT_EQ(ranOnUi, 1);
  EXPECT_FALSE(goneResult);
  EXPECT_EQ(ranGone, 0);

  // On the UI thread a step runs at once; a posted one waits for the queue.
  bool now = false, later = false;
  EXPECT_TRUE(RunOnUiThread(nullptr, [&] { now = true; }));
  PostToUiThread([&] { later = true; });
  EXPECT_TRUE(now);
  EXPECT_FALSE(later);
  EXPECT_TRUE(WaitUntil([&] { return later; }));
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
  PostToUiThread([&] {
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

}  // namespace
