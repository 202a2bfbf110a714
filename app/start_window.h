#pragma once
// The start window: shown first, it loads the settings and, three seconds
// later, hands over to the program flow with the login window and the
// (hidden) main window. Its modal loop is the program's message loop; it is
// never destroyed.

#include "ui/base/window_impl_base.h"

class DemoSchool;

class CStart : public WindowImplBase {
 public:
  // `demoSchool`: the demo school the client started (its account shows in
  // the login window), or null.
  explicit CStart(DemoSchool* demoSchool) : WindowImplBase("start.xml"), m_demoSchool(demoSchool) {}

 protected:
  const char* GetWindowClassName() const override { return "start"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OpenLoginAndMainWindows();

  DemoSchool* m_demoSchool;
};
