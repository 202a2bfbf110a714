#pragma once
// The start window: shown first, it loads the settings and, three seconds
// later, hides itself and opens the login window and the (hidden) main
// window. Its modal loop is the program's message loop; it is never destroyed.

#include "ui/base/window_impl_base.h"

class CStart : public WindowImplBase {
 protected:
  const char* GetWindowClassName() const override { return "start"; }
  std::string GetSkinFolder() override { return ""; }
  std::string GetSkinFile() override { return "start.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OpenLoginAndMainWindows();
};
