#include "dialogs/user_menu.h"

#include "ui/skin/control.h"
#include "window/messages.h"

void CUserMenu::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  // Posted: the main window opens the dialog once this menu is on its way out.
  if (name == "btn1") ::PostMessage(m_mainWnd, WM_SHOW_ABOUT);
  if (name == "btn2") ::PostMessage(m_mainWnd, WM_SHOW_VERSION);
  Close(1);
}
