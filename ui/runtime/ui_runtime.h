#pragma once
// The process-wide UI runtime: create one on the main thread before any window.
// That thread becomes the UI thread.

#include <memory>

class UiRuntime {
 public:
  UiRuntime(int& argc, char** argv);
  ~UiRuntime();
  UiRuntime(const UiRuntime&) = delete;
  UiRuntime& operator=(const UiRuntime&) = delete;

  // Runs a plain message loop until PostQuitMessage; returns its exit code.
  static int RunMessageLoop();
  // Handles what is pending (tests use it to let posted work run).
  static void ProcessPendingMessages();
  static bool IsUiThread();
  // The version of the toolkit under the windows (Qt), as "6.4.2". Any thread.
  static const char* ToolkitVersion();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
