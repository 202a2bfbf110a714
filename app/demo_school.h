#pragma once
// The demo school for an installed client. Started from the desktop entry,
// the client talks to the demo school service on this machine (the default
// address, net/service_hosts.h); when nothing answers there, it starts the
// `orvik-school` that lies beside its own executable and stops it when it
// ends. The school also ends when the client dies without a word: it gets
// SIGTERM as its parent ends (PR_SET_PDEATHSIG). The school names its demo
// account when it listens; the login window shows it to a new user.
// Main thread, before the first window, unless a function says otherwise.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct DemoAccount {
  std::string name;
  std::string password;
  bool operator==(const DemoAccount&) const = default;
};

// The account a line of the school's output names
// ("demo account: NAME / PASSWORD"); nullopt for any other line.
std::optional<DemoAccount> DemoAccountOf(const std::string& line);

class DemoSchool {
 public:
  DemoSchool(const DemoSchool&) = delete;
  DemoSchool& operator=(const DemoSchool&) = delete;
  // Stops the school (SIGTERM) and waits until it has ended.
  ~DemoSchool();

  // Calls `onKnown` once with the demo account the school names, on the
  // thread that reads the school's output, or at once when it is known
  // already; never when the school names none. Any thread.
  void WhenAccountKnown(std::function<void(const DemoAccount&)> onKnown);

  // Starts `program` listening on 127.0.0.1:`port` when nothing accepts a
  // connection there, without waiting for it to listen. Null when something
  // already answers, or when the program is missing or cannot be started
  // (logged).
  static std::unique_ptr<DemoSchool> StartIfSilent(const std::string& program, int port);

 private:
  DemoSchool(pid_t pid, int output);
  // The reading thread: the school's output line by line until it ends.
  void ReadOutput(int output);

  pid_t pid_;
  std::mutex mutex_;
  std::optional<DemoAccount> account_;
  std::function<void(const DemoAccount&)> onKnown_;
  // Drains the school's output for its whole run, so the school never
  // writes into a closed pipe; joined once the school has ended.
  std::thread reader_;
};

// The demo school for this client: when the API host is the default demo
// address, `orvik-school` beside `executableFolder` on the default port.
std::unique_ptr<DemoSchool> StartDemoSchoolWhenNeeded(const std::string& executableFolder);
