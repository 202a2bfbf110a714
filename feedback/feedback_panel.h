#pragma once
// The feedback form: the problems the student ticks ("check0".."check4"), a
// description of several lines ("yijianjianyi") and a contact
// ("lianxifangshi"). "tijiao" sends them to the school and closes the form
// with answer 1 once the request ended; an empty form is refused with
// CWarnFeedbackBlank and stays open. "guanbi" and "quxiao" close it with
// answer 0 and send nothing. UI thread only.

#include <string>

#include "window/skinned_dialog.h"

class CFeedbackPanel : public SkinnedDialog {
 public:
  CFeedbackPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "feedback"; }

 private:
  // The texts of the ticked problems in the order of the boxes, then the
  // description.
  std::string Content();
  // Sends the form on a worker; `button` ("tijiao") stays disabled until the
  // form closes, so a second click sends nothing.
  void Submit(CControlUI& button);
};
