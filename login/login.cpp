#include "login/login.h"

#include "app/process_exit.h"
#include "ui/skin/control.h"

CLogin::CLogin() : SkinnedDialog("login.xml", "Qelo网校", "Login") {}

LRESULT CLogin::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_KEYDOWN) return 0;
  return SkinnedDialog::HandleMessage(uMsg, wParam, lParam);
}

void CLogin::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender != nullptr && msg.pSender->GetName() == "closebtn") {
    EndProcessNow(0);
  }
}
