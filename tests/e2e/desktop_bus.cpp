/*
 * Starts a dbus-daemon in the sandbox, then two dbusmock services on it, and returns from the
 * constructor once both own their names. Programs reach the bus through the address the daemon
 * printed, which Environment() hands on. What the services were asked is read back from their log
 * files, and commands run as child processes whose output is collected from a file.
 */
#include "tests/e2e/desktop_bus.h"

#include <atomic>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// The system's Python, which has the dbusmock module (not one a user put first on PATH).
constexpr char kPython[] = "/usr/bin/python3";

std::vector<std::string> LinesNaming(const std::string& file, const std::string& method) {
  std::vector<std::string> lines;
  std::istringstream log(ReadFile(file));
  // The spaces make this a whole-word match: "Inhibit" does not find "UnInhibit 1". The space
  // added to the line below lets a method without arguments match at the line's end.
  const std::string word = " " + method + " ";
  for (std::string line; std::getline(log, line);) {
    if ((line + " ").find(word) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

}  // namespace

// Keeps a reference to the sandbox, which must outlive this object. Throws when the daemon or a
// service is not up in time.
DesktopBus::DesktopBus(const Sandbox& sandbox, IdleService idle) : sandbox_(sandbox) {
  const std::string addressFile = sandbox.root() + "bus.address";
  daemon_ = std::make_unique<Process>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=unix:path=" + sandbox.root() + "bus", "--print-address=1"},
      std::map<std::string, std::string>{}, sandbox.root(), addressFile);
  // The line end shows that the address was written completely, not just begun.
  if (!WaitUntil([&] { return ReadFile(addressFile).find('\n') != std::string::npos; })) {
    throw std::runtime_error("dbus-daemon did not start: " + ReadFile(addressFile));
  }
  const std::string printed = ReadFile(addressFile);
  // Must be set before the services start, since Environment() passes it to them.
  address_ = printed.substr(0, printed.find('\n'));

  const bool portal = idle == IdleService::kPortal;
  // Either mock writes to the same log, so ScreenSaverCalls works for both kinds of desktop.
  screenSaver_ = std::make_unique<Process>(
      std::vector<std::string>{kPython, "-m", "dbusmock", "--session", "-t",
                               std::string(ORVIK_MOCKS) + (portal ? "portal.py" : "screensaver.py"), "-l",
                               sandbox.root() + "screensaver.log"},
      Environment(), sandbox.root(), sandbox.root() + "screensaver.out");
  notifications_ = std::make_unique<Process>(
      std::vector<std::string>{kPython, "-m", "dbusmock", "--session", "-t", "notification_daemon", "-p",
                               R"({"capabilities": "body actions"})", "-l", sandbox.root() + "notifications.log"},
      Environment(), sandbox.root(), sandbox.root() + "notifications.out");
  if (!WaitForName(portal ? "org.freedesktop.portal.Desktop" : "org.freedesktop.ScreenSaver") ||
      !WaitForName("org.freedesktop.Notifications")) {
    throw std::runtime_error("the mock services did not start: " + ReadFile(sandbox.root() + "screensaver.out") +
                             ReadFile(sandbox.root() + "notifications.out"));
  }
}

DesktopBus::~DesktopBus() {
  // The services go before the bus they are connected to; left to the members' own destruction,
  // they would go after Stop().
  notifications_.reset();
  screenSaver_.reset();
  daemon_->Stop();
}

bool DesktopBus::WaitForName(const std::string& name) const {
  // Each try is a new dbus-send process; a "false" reply or an error just leads to the next try.
  return WaitUntil([&] {
    return Run({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name})
               .find("boolean true") != std::string::npos;
  });
}

std::vector<std::string> DesktopBus::ScreenSaverCalls(const std::string& method) const {
  return LinesNaming(sandbox_.root() + "screensaver.log", method);
}

std::vector<std::string> DesktopBus::NotificationCalls(const std::string& method) const {
  return LinesNaming(sandbox_.root() + "notifications.log", method);
}

std::string DesktopBus::Run(const std::vector<std::string>& command) const {
  // Shared by all buses in the process, so each run gets an output file of its own, even from
  // several threads.
  static std::atomic<int> runs = 0;
  const std::string output = sandbox_.root() + "run-" + std::to_string(++runs) + ".out";
  Process process(command, Environment(), sandbox_.root(), output);
  // The output is complete only after the exit. The exit status is dropped, so callers judge by
  // the text.
  process.Wait();
  std::string printed = ReadFile(output);
  if (!printed.empty() && printed.back() == '\n') printed.pop_back();
  return printed;
}

void DesktopBus::InvokeAction(unsigned id, const std::string& key) const {
  // The mock service itself emits the signal, with the id as an unsigned integer and the key as a
  // string ('us'). Both go in as arguments, so the key needs no quoting in the script.
  Run({kPython, "-c",
       "import dbus, sys\n"
       "server = dbus.SessionBus().get_object('org.freedesktop.Notifications', '/org/freedesktop/Notifications')\n"
       "server.EmitSignal('org.freedesktop.Notifications', 'ActionInvoked', 'us',\n"
       "                  [dbus.UInt32(int(sys.argv[1])), sys.argv[2]], dbus_interface='org.freedesktop.DBus.Mock')\n",
       std::to_string(id), key});
}

}  // namespace e2e
