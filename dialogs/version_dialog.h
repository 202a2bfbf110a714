#pragma once
// The version dialog: its skin tells the version; "guanbi" closes it.
// UI thread only.

#include "window/skinned_dialog.h"

class CBanbenPanel : public SkinnedDialog {
 public:
  CBanbenPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "banben"; }
};
