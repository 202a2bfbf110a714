#pragma once
// The client's surroundings for tests of its windows in this process: a
// working directory (settings and saved answers), data and configuration
// folders of their own, and the demo school service on loopback with the
// client's hosts pointed at it. The working directory and the environment
// are restored afterwards.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "net/service_hosts.h"
#include "tests/net/test_service.h"
#include "ui/runtime/ui_runtime.h"

class ProgramSandbox {
 public:
  ProgramSandbox() : savedFolder_(std::filesystem::current_path()) {
    std::filesystem::current_path(work_.path());
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    SetServiceHosts({service_.base(), service_.base(), service_.base() + "/"});
  }
  ~ProgramSandbox() {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::current_path(savedFolder_);
  }
  ProgramSandbox(const ProgramSandbox&) = delete;
  ProgramSandbox& operator=(const ProgramSandbox&) = delete;

  TestService& service() { return service_; }
  // The per-user folder of `userId` under the default data root.
  std::string UserFolder(const std::string& userId) const {
    return data_.File("playerQelouserfiles918/" + userId + "/");
  }
  // A file of the working directory.
  std::string WorkFile(const std::string& name) const { return work_.File(name); }

 private:
  std::filesystem::path savedFolder_;
  TempFolder work_, data_, config_;
  TestService service_;
};

// Serves the UI thread's queue until `done` holds; false when it did not
// within a bound far beyond any normal wait (a bound, never a measure).
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    UiRuntime::ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
