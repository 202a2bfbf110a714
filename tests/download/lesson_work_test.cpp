// The download engine's workers: the work of one lesson runs in the order it
// was asked while other lessons go on, and stopping a transfer is refused on
// the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "download/lesson_work.h"
#include "download/transfer/transfer.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"

namespace {

// A gate a piece of work waits at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(LessonWorkTest, ALessonsWorkRunsInOrderWhileOtherLessonsGoOn) {
  Gate stopHeld;
  std::mutex lock;
  std::vector<std::string> done;
  const auto note = [&](const char* step) {
    std::lock_guard hold(lock);
    done.push_back(step);
  };
  LessonWork work;
  work.Run("7", [&] {
    stopHeld.Pass();  // a transfer of lesson 7 that takes long to stop
    note("stop 7");
  });
  work.Run("7", [&] { note("start 7"); });
  work.Run("8", [&] { note("start 8"); });
  work.AwaitLesson("8");
  {
    std::lock_guard hold(lock);
    EXPECT_EQ(done, std::vector<std::string>{"start 8"}) << "lesson 7's start waits for its stop";
  }
  stopHeld.Open();
  work.AwaitAll();
  EXPECT_EQ(done, (std::vector<std::string>{"start 8", "stop 7", "start 7"}));
}

TEST(LessonWorkTest, WorkAskedFromALessonsOwnWorkRunsAfterIt) {
  LessonWork work;
  std::vector<int> order;  // only the lesson's one worker touches it
  work.Run("7", [&] {
    work.Run("7", [&] { order.push_back(2); });
    order.push_back(1);
  });
  work.AwaitAll();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

#if !defined(NDEBUG)
TEST(LessonWorkDeathTest, StoppingATransferOnTheUiThreadIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TransferHandle handle = 0;
        PostToUi(UiGuard::Always(), [&handle] { DestroyTransfer(&handle); });
        UiRuntime::ProcessPendingMessages();
      },
      "DestroyTransfer ran on the UI thread");
}
#endif

}  // namespace
