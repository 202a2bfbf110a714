/*
 * Keeps the current session as one atomic number that closing raises, so a step with ticket 1 is
 * dropped once the number is 2.
 */
#include "mainwnd/login_session.h"

#include <atomic>

#include "ui/runtime/threads.h"

namespace {
std::atomic<SessionTicket> g_currentSession{1};
}  // namespace

SessionTicket CurrentSessionTicket() { return g_currentSession.load(); }

void CloseCurrentSession() { g_currentSession.fetch_add(1); }

bool DeliverToSession(SessionTicket ticket, HWND window, const std::function<void()>& step) {
  bool delivered = false;
  RunOnUiThread(window, [&] {
    if (ticket != g_currentSession.load()) return;
    step();
    delivered = true;
  });
  return delivered;
}
