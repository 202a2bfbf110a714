#pragma once
// The popup under the settings window's task count: "btn1" to "btn5" choose
// the counts of kDownloadTaskChoices (1, 2, 4, 6, 8). A choice is sent to the
// settings window (WM_TASKCOUNT_CHOSEN with the count) and the
// popup closes; so does a click elsewhere. UI thread only.

#include "window/popup_menu.h"

class CTaskNumPanel : public PopupMenu {
 public:
  explicit CTaskNumPanel(HWND settingsWnd) : PopupMenu("tasknum.xml"), m_settingsWnd(settingsWnd) {}
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "tasknum"; }

 private:
  HWND m_settingsWnd;
};
