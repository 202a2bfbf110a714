#include "net/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "net/web_address.h"

extern char** environ;

namespace {

void Reap(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Starts xdg-open with `target` as its one argument.
bool StartOpener(const std::string& target) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The opener gets the standard streams only, none of the program's files or sockets.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  // xdg-open hands the page or folder over and ends; a thread of its own
  // collects its exit status, so no finished opener is left behind.
  try {
    std::thread(Reap, child).detach();
  } catch (const std::system_error&) {
    // No thread to wait with: the opener was started all the same.
  }
  return true;
}

}  // namespace

bool OpenInBrowser(const std::string& url) {
  // Web addresses only: nothing the opener could take for an option or a local file.
  return IsWebAddress(url) && StartOpener(url);
}

bool OpenFolder(const std::string& folder) { return folder.starts_with('/') && StartOpener(folder); }
