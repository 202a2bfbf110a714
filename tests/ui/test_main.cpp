// Test entry for the UI layer: one UI runtime on the main thread, offscreen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/runtime/ui_runtime.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  UiRuntime runtime(argc, argv);
  return RUN_ALL_TESTS();
}
