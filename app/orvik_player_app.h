#pragma once
// The application object: sets up crash reports, the skin folder and the
// end on SIGTERM and SIGINT, then runs the start window, whose loop serves
// every window until the quit message.

#include "ui/runtime/win_types.h"

class COrvikPlayerApp {
 public:
  // Returns FALSE, once the program's message loop has ended.
  BOOL InitInstance();
  int ExitInstance() { return 0; }
};
