// Results of a worker reach the windows only within the session it was
// started for.
#include "mainwnd/login_session.h"

#include <gtest/gtest.h>

#include <thread>

#include "ui/runtime/ui_runtime.h"

namespace {

// Delivers from a worker thread while this (the UI) thread serves it.
bool DeliverFromWorker(SessionTicket ticket, int& applied) {
  bool delivered = false;
  bool done = false;
  std::thread worker([&] {
    delivered = DeliverToSession(ticket, nullptr, [&] { ++applied; });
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

  CloseCurrentSession();
  const SessionTicket second = CurrentSessionTicket();
  EXPECT_NE(second, first);
  EXPECT_FALSE(DeliverFromWorker(first, applied));
  EXPECT_FALSE(DeliverToSession(first, nullptr, [&] { ++applied; }));  // on the UI thread too
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(DeliverFromWorker(second, applied));
  EXPECT_EQ(applied, 2);
}

}  // namespace
