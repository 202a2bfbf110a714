/*
 * Turns clicks on named buttons into closing a dialog, matching the sender's name against a table
 * or one fixed name.
 */
#include "window/close_buttons.h"

#include "ui/skin/control.h"

namespace {
bool IsClickOn(const TNotifyUI& msg, const char* name) {
  return msg.sType == DUI_MSGTYPE_CLICK && msg.pSender != nullptr && msg.pSender->GetName() == name;
}
}  // namespace

bool PostCloseAnswer(CWindowWnd& window, const TNotifyUI& msg, std::span<const CloseAnswer> answers) {
  for (const CloseAnswer& a : answers) {
    if (IsClickOn(msg, a.button)) {
      // The answer travels as the wParam of WM_CLOSE; the first matching entry wins.
      window.PostMessage(WM_CLOSE, a.answer);
      return true;
    }
  }
  return false;
}

bool CloseOnGuanbi(CWindowWnd& window, const TNotifyUI& msg) {
  if (!IsClickOn(msg, "guanbi")) return false;
  window.Close(1);
  return true;
}
