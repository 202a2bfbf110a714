#pragma once
// The login window: shown by the start window, never destroyed. Its close
// button ends the program at once.

#include "app/window/skinned_dialog.h"

class CLogin : public SkinnedDialog {
 public:
  CLogin();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "login"; }
  // The dialogs' procedure, except that key presses go nowhere.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};
