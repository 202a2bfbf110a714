#pragma once
// The about dialog: "women" opens the school's home page in the browser,
// "guanbi" closes it. UI thread only.

#include "window/skinned_dialog.h"

class CGuanyuPanel : public SkinnedDialog {
 public:
  CGuanyuPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "guanyu"; }
};
