#pragma once
// The warning that a feedback form is empty; "guanbi" closes it (answer 0).
// UI thread only.

#include "window/skinned_dialog.h"

class CWarnFeedbackBlank : public SkinnedDialog {
 public:
  CWarnFeedbackBlank();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "warnfeedbackblank"; }
};
