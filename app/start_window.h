#pragma once
// The start window: shown first, it loads the settings and, three seconds
// later, hands over to the program flow with the login window and the
// (hidden) main window. Its modal loop is the program's message loop; it is
// never destroyed.

#include "ui/base/window_impl_base.h"

class CStart : public WindowImplBase {
 public:
  CStart() : WindowImplBase("start.xml") {}

 protected:
  const char* GetWindowClassName() const override { return "start"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OpenLoginAndMainWindows();
};
