// Results of a worker reach the windows only within the login session it was
// started for.
#include "flow/login_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/runtime/ui_runtime.h"

namespace {

// Hands a step from a worker thread while this (the UI) thread serves it;
// whether the step ran.
bool DeliverFromWorker(SessionTicket ticket, int& applied) {
  std::atomic<bool> delivered{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    delivered = CallOnUi(SessionGuard(ticket), [&] { ++applied; });  // `applied` changes on the UI thread only
    done = true;
  });
  while (!done) UiRuntime::ProcessPendingMessages();
  worker.join();
  return delivered;
}

TEST(LoginSession, ResultsOfAnEndedSessionAreDropped) {
  int applied = 0;
  const SessionTicket first = CurrentSessionTicket();
  EXPECT_TRUE(DeliverFromWorker(first, applied));
  EXPECT_EQ(applied, 1);

  // Queued before the logout, run after it: dropped as well.
  PostToUi(SessionGuard(first), [&] { ++applied; });
  CloseCurrentSession();
  UiRuntime::ProcessPendingMessages();
  const SessionTicket second = CurrentSessionTicket();
  EXPECT_NE(second, first);
  EXPECT_FALSE(DeliverFromWorker(first, applied));
  EXPECT_FALSE(CallOnUi(SessionGuard(first), [&] { ++applied; }));  // on the UI thread too
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(DeliverFromWorker(second, applied));
  EXPECT_EQ(applied, 2);
}

}  // namespace
