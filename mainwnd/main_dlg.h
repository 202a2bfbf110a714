#pragma once
// The main window: created hidden by the start window, shown after a login.

#include "app/window/skinned_dialog.h"

class CMainDlg : public SkinnedDialog {
 public:
  CMainDlg();

 protected:
  const char* GetWindowClassName() const override { return "Qelo网校"; }
  // Dragged by the caption area of its skin, unlike the dialogs.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};
