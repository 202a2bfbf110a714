#pragma once
// The application object: sets up crash reports and the skin folder, then
// runs the start window, whose loop serves every window until the quit message.

#include "ui/runtime/win_types.h"

class COrvikPlayerApp {
 public:
  // Returns FALSE, once the program's message loop has ended.
  BOOL InitInstance();
  int ExitInstance() { return 0; }
};
