#pragma once
// Shared click handling of dialogs: which button closes the dialog, and with
// which answer for the opener (the value ShowModal returns). UI thread only.

#include <span>

#include "ui/runtime/window.h"
#include "ui/skin/notify.h"

struct CloseAnswer {
  const char* button;
  UINT answer;
};

// "queding" confirms, "quxiao" and "guanbi" cancel.
inline constexpr CloseAnswer kConfirmOrCancel[] = {{"guanbi", 0}, {"queding", 1}, {"quxiao", 0}};

// On a click of one of the named buttons, posts WM_CLOSE with its answer to
// the window. Returns true when it did.
bool PostCloseAnswer(CWindowWnd& window, const TNotifyUI& msg, std::span<const CloseAnswer> answers);

// On a click of "guanbi", closes the window (Close(1)). Returns true when it did.
bool CloseOnGuanbi(CWindowWnd& window, const TNotifyUI& msg);
