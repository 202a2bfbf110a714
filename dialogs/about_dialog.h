#pragma once
// The about dialog: "banbenhao" tells the program's version, "women" opens
// the school's home page in the browser, "rizhi" the program log's folder in
// the file manager (a crash report is named in the log), "guanbi" closes it.
// UI thread only.

#include "window/skinned_dialog.h"

class CGuanyuPanel : public SkinnedDialog {
 public:
  CGuanyuPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "guanyu"; }
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  // Makes the folder if it is missing and starts the file manager on a
  // worker; when that fails, a notice over the dialog names the folder.
  void OpenLogFolder();
};
