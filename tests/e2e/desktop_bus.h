#pragma once
// A private session bus for the end-to-end tests of the client on the
// student's desktop: dbus-daemon in the sandbox with mock services of
// python3-dbusmock (a desktop's screen saver, mocks/screensaver.py, and a
// notification server, its notification_daemon template; or, for a desktop
// without that screen saver, the desktop portal's Inhibit, mocks/portal.py),
// each logging the calls it gets, and the command-line tools that talk on it
// (playerctl).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

// What holds the screen on: the screen saver service, or only the portal.
enum class IdleService { kScreenSaver, kPortal };

class DesktopBus {
 public:
  explicit DesktopBus(const Sandbox& sandbox, IdleService idle = IdleService::kScreenSaver);
  ~DesktopBus();
  DesktopBus(const DesktopBus&) = delete;
  DesktopBus& operator=(const DesktopBus&) = delete;

  // The variables that put a program on this bus.
  std::map<std::string, std::string> Environment() const { return {{"DBUS_SESSION_BUS_ADDRESS", address_}}; }
  // The calls of `method` the screen saver (or the portal) or the
  // notification server got, one line each: the time, the method and its
  // arguments.
  std::vector<std::string> ScreenSaverCalls(const std::string& method) const;
  std::vector<std::string> NotificationCalls(const std::string& method) const;
  // Runs `command` on this bus and returns what it printed, without the last line end.
  std::string Run(const std::vector<std::string>& command) const;
  // The student chose `key` in the notification `id`: the server's ActionInvoked.
  void InvokeAction(unsigned id, const std::string& key) const;

 private:
  // Waits until `name` has an owner on the bus.
  bool WaitForName(const std::string& name) const;

  const Sandbox& sandbox_;
  std::string address_;
  std::unique_ptr<Process> daemon_;
  std::unique_ptr<Process> screenSaver_;
  std::unique_ptr<Process> notifications_;
};

}  // namespace e2e
