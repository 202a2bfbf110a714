// Test entry for the UI layer: one UI runtime on the main thread, offscreen,
// the program log in the build folder rather than the user's (a test that
// reads the log names a folder of its own before its first line), and no
// session bus, so the desktop the tests run on is left alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/runtime/ui_runtime.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("XDG_STATE_HOME", ORVIK_TEST_STATE_HOME, 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvik-test-bus", 1);
  ::testing::InitGoogleTest(&argc, argv);
  UiRuntime runtime(argc, argv);
  return RUN_ALL_TESTS();
}
