#pragma once
// The notice that the account is in use elsewhere. The main window shows it
// when the study log's answer says so (WM_LOGGED_IN_ELSEWHERE); the user then
// returns to the login window.
// UI thread only.

#include "window/skinned_dialog.h"

class COtherLoginPanel : public SkinnedDialog {
 public:
  COtherLoginPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "otherlogin"; }
};
