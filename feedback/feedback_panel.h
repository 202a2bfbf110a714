#pragma once
// The feedback form: the problems the student ticks ("check0".."check4"), a
// description of several lines ("yijianjianyi") and a contact
// ("lianxifangshi"). "tijiao" sends them to the school and closes the form
// with answer 1 once the school accepted them; when they were not sent (no
// answer, a bad one or a refusal) the form stays open with its input and
// "notice" says so, and "tijiao" can send again. An empty form is refused
// with CWarnFeedbackBlank and stays open. "guanbi" and "quxiao" close it
// with answer 0 and send nothing. UI thread only.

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
  // request ended, so a second click sends nothing.
  void Submit(CControlUI& button);
  // The end of a request: closes the form when the school accepted it, else
  // enables "tijiao" again and shows the notice.
  void FinishSubmit(bool sent);
  // Shows or hides the notice that the form was not sent.
  void ShowNotice(bool shown);
};
