#pragma once
// Each login opens a session of its own and logout closes it. A worker takes
// the ticket of the session it was started for and hands its result to the
// windows through DeliverToSession, so a result that arrives after a logout
// is dropped and never shows up in the next account's windows.

#include <cstdint>
#include <functional>

#include "ui/runtime/win_types.h"

using SessionTicket = std::uint64_t;

// The ticket of the current session (any thread).
SessionTicket CurrentSessionTicket();
// Closes the current session (UI thread, at logout).
void CloseCurrentSession();
// Runs `step` on the UI thread, and waits for it, only while `ticket` is the
// current session and `window` lives. Returns whether it ran. The check runs
// on the UI thread, where logout happens, so no logout comes in between.
bool DeliverToSession(SessionTicket ticket, HWND window, const std::function<void()>& step);
