#pragma once
// End-to-end harness: the real orvik-player and orvik-school programs as
// child processes, each test in a sandbox of its own (working directory,
// home, configuration, data and runtime folders), the player driven through
// its automation channel (docs/automation.md).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

namespace e2e {

using namespace std::chrono_literals;

// Long enough for a busy machine; only a bound on waiting, never a measure.
inline constexpr std::chrono::seconds kPatience{30};

// Waits until `done` holds; false when it did not within `patience`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience);

// A folder tree removed with everything in it.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const { return root_; }  // ends with "/"
  std::string work() const { return root_ + "work/"; }
  std::string home() const { return root_ + "home/"; }
  std::string channel() const { return root_ + "channel.sock"; }
  // Where the stand-in for xdg-open writes each argument it gets, one a line.
  std::string browserLog() const { return root_ + "browser.log"; }
  // The player's folder of programs that come first on its PATH.
  std::string bin() const { return root_ + "bin/"; }

  // Where the player's standard output and error go.
  std::string playerOutput() const { return root_ + "player.out"; }

  // The files of the player (its folders and output) that hold `text`.
  std::vector<std::string> FilesContaining(const std::string& text) const;

 private:
  std::string root_;
};

std::string ReadFile(const std::string& path);
// The path of a file named `name` anywhere under `folder`; empty when there
// is none or no such folder.
std::string FindFileNamed(const std::string& folder, const std::string& name);

// A child process, ended (by its id) when the object goes.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
          const std::string& folder, const std::string& output);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Running();
  // Waits for the end; the wait status, or -1 when it did not end in time.
  int Wait(std::chrono::milliseconds patience = kPatience);
  // Ends the process with SIGTERM and waits for it.
  void Stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The demo school service on a free loopback port; `program` is the built
// orvik-school unless named (an installed one); `options` go on its command
// line ("--fixture", FILE).
class School {
 public:
  explicit School(const Sandbox& sandbox, const std::string& program = {},
                  const std::vector<std::string>& options = {});
  const std::string& base() const { return base_; }  // http://127.0.0.1:PORT
  void Stop() { process_.Stop(); }
  // Sets the service's faults (docs/service.md), a JSON object; "{}" clears them.
  void SetFaults(const std::string& plan);

 private:
  std::string output_;
  Process process_;
  std::string base_;
};

// The client, started in the sandbox's working directory against `school`.
class Player {
 public:
  // `extra` adds variables to the player's environment (a second player in
  // the same sandbox needs a channel of its own, "ORVIK_AUTOMATION");
  // `program` is the built orvik-player unless named (an installed one).
  Player(const Sandbox& sandbox, const std::string& schoolBase, const std::map<std::string, std::string>& extra = {},
         const std::string& program = {});

  // One automation request; its answer (an "error" member when it failed,
  // null when the channel gave none).
  Json::Value Ask(const std::string& request);
  // The window of that class in the "windows" list, or null.
  Json::Value Window(const std::string& className);
  bool IsVisible(const std::string& className);
  // A control ("get"): its "text", "visible", "enabled", "selected".
  Json::Value Control(const std::string& className, const std::string& name);
  // Clicks a control and expects it done.
  void Click(const std::string& className, const std::string& name);
  // Empties an edit and types `text` into it.
  void Retype(const std::string& className, const std::string& name, const std::string& text);

  Process& process() { return process_; }
  const std::string& stderrFile() const { return output_; }

 private:
  const Sandbox& sandbox_;
  std::string output_;
  Process process_;
};

// Waits for the login window, logs in online and waits for the main window.
void LogIn(Player& player, const std::string& name, const std::string& password);

// Whether a busy mark (a request the student waits for) shows on any page.
bool BusyMarkShown(Player& player);
// Whether the class page shows its class: visible and without a busy mark
// (a slow answer shows the page with its mark first).
bool ClassPageShown(Player& player);

// A stored document or saved answer of the working directory, read with orvik-doc.
Json::Value ReadStoredDocument(const Sandbox& sandbox, const std::string& name);
// A stored document anywhere (a user's download lists), read with orvik-doc.
Json::Value ReadStoredFile(const Sandbox& sandbox, const std::string& path);

}  // namespace e2e
