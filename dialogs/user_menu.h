#pragma once
// The user menu under the main window's menu button: "btn1" asks the main
// window for the about dialog, "btn2" for the version dialog. Any click closes
// it, and so does the loss of the focus. UI thread only.

#include "window/popup_menu.h"

class CUserMenu : public PopupMenu {
 public:
  explicit CUserMenu(HWND mainWnd) : PopupMenu("usermenu.xml"), m_mainWnd(mainWnd) {}
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "usermenu"; }

 private:
  HWND m_mainWnd;
};
