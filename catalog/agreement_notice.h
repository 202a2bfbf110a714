#pragma once
// The agreement notice: a class of an agreement-gated group whose agreement
// the student has not accepted yet. "xieyi" opens the agreement page in the
// browser and leaves the notice up; "guanbi" closes it. UI thread only.

#include "window/skinned_dialog.h"

class CBaoguoxieyi : public SkinnedDialog {
 public:
  CBaoguoxieyi();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "baoguoxieyi"; }
};
