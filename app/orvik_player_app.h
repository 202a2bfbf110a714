#pragma once
// The application object: sets up crash reports, the skin folder and the
// end on SIGTERM and SIGINT, then runs the start window, whose loop serves
// every window until the quit message.

#include "ui/runtime/win_types.h"

class DemoSchool;

class COrvikPlayerApp {
 public:
  // `demoSchool`: the demo school the client started, whose account the
  // login window shows; null when it started none. It outlives the app.
  explicit COrvikPlayerApp(DemoSchool* demoSchool) : demoSchool_(demoSchool) {}

  // Returns FALSE, once the program's message loop has ended.
  BOOL InitInstance();
  int ExitInstance() { return 0; }

 private:
  DemoSchool* demoSchool_;
};
