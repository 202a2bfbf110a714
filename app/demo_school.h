#pragma once
// The demo school for an installed client. Started from the desktop entry,
// the client talks to the demo school service on this machine (the default
// address, net/service_hosts.h); when nothing answers there, it starts the
// `orvik-school` that lies beside its own executable and stops it when it
// ends. The school also ends when the client dies without a word: it gets
// SIGTERM as its parent ends (PR_SET_PDEATHSIG).
// Main thread, before the first window.

#include <sys/types.h>

#include <memory>
#include <string>

class DemoSchool {
 public:
  DemoSchool(const DemoSchool&) = delete;
  DemoSchool& operator=(const DemoSchool&) = delete;
  // Stops the school (SIGTERM) and waits until it has ended.
  ~DemoSchool();

  // Starts `program` listening on 127.0.0.1:`port` when nothing accepts a
  // connection there, without waiting for it to listen. Null when something
  // already answers, or when the program is missing or cannot be started
  // (logged).
  static std::unique_ptr<DemoSchool> StartIfSilent(const std::string& program, int port);

 private:
  explicit DemoSchool(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

// The demo school for this client: when the API host is the default demo
// address, `orvik-school` beside `executableFolder` on the default port.
std::unique_ptr<DemoSchool> StartDemoSchoolWhenNeeded(const std::string& executableFolder);
