#include "dialogs/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "ui/runtime/threads.h"

extern char** environ;

bool OpenInBrowser(const std::string& url) {
  // Web addresses only: nothing the opener could take for an option or a local file.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The opener gets the standard streams only, none of the program's files or sockets.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  // xdg-open hands the page to the browser and ends; collect its exit status.
  StartWorkerThread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  });
  return true;
}
