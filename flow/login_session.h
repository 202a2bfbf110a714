#pragma once
// Each login opens a login session and logout ends it. A worker started for a
// session takes its ticket when it starts and guards every step it hands to
// the UI thread with SessionGuard(ticket), so a result that arrives after a
// logout is dropped and never shows up in the next account's windows.

#include <cstdint>

#include "ui/runtime/ui_thread.h"

using SessionTicket = std::uint64_t;

// The ticket of the current session (any thread).
SessionTicket CurrentSessionTicket();
// Holds while `ticket` is the current session. It is checked on the UI
// thread, where logout happens, so no logout comes between the check and the
// step. Combine it with the window's guard: SessionGuard(t).And(...).
UiGuard SessionGuard(SessionTicket ticket);
// Ends the current session (UI thread, at logout).
void CloseCurrentSession();
