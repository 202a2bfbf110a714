#pragma once
// The version dialog: "banbenhao" tells the program's version
// (core/version.h); "guanbi" closes it. UI thread only.

#include "window/skinned_dialog.h"

class CBanbenPanel : public SkinnedDialog {
 public:
  CBanbenPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "banben"; }
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
};
