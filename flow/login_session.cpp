/*
 * Keeps a counter that closing a session raises by one, so guards holding an earlier ticket stop
 * matching.
 */
#include "flow/login_session.h"

#include <atomic>

namespace {
std::atomic<SessionTicket> g_currentSession{1};
}  // namespace

SessionTicket CurrentSessionTicket() { return g_currentSession.load(); }

UiGuard SessionGuard(SessionTicket ticket) {
  return UiGuard([ticket] { return ticket == g_currentSession.load(); });
}

void CloseCurrentSession() { g_currentSession.fetch_add(1); }
