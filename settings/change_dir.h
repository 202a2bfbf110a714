#pragma once
// The confirmation before the data folder changes: "queding" answers 1,
// "quxiao" and "guanbi" answer 0. UI thread only.

#include "window/skinned_dialog.h"

class ChangeDir : public SkinnedDialog {
 public:
  ChangeDir();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "changedir"; }
};
