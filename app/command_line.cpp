/*
 * Answers the options that need no window, refuses leftover arguments and checks the environment
 * for a display. main calls these in that order and takes the school's own options out of argv
 * after the first, so help and version work without a display.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/version.h"
#include "net/http_client.h"
#include "player/player_engine.h"
#include "ui/runtime/ui_runtime.h"

namespace {

constexpr const char* kUsage =
    "Usage: orvik-player [--api-host URL] [--web-host URL] [--home-page URL]\n"
    "The desktop client of the online school. Without options it uses the demo\n"
    "school service on this machine.\n"
    "\n"
    "Options:\n"
    "  --api-host URL    the school's service (or ORVIK_API_HOST)\n"
    "  --web-host URL    the school's web pages (or ORVIK_WEB_HOST)\n"
    "  --home-page URL   the page the about dialog opens (or ORVIK_HOME_PAGE)\n"
    "  -h, --help        print this help and end\n"
    "  --version         print the versions of the program and its libraries and end\n"
    "\n"
    "Environment:\n"
    "  ORVIK_LOG=debug          log more than warnings and errors\n"
    "  ORVIK_STALL_MONITOR=1    log every stall of the window thread over ORVIK_STALL_MS (100)\n"
    "  ORVIK_QUIET_AUDIO=1      play lessons without sound\n";

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value counts as unset, so DISPLAY="" alone gives no display.
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv, std::FILE* out) {
  // Unknown arguments are passed over here, so "--bogus --help" still prints the usage and returns
  // 0; the first match wins.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, out);
      return 0;
    }
    if (arg == "--version") {
      // Temporary strings live until the whole call ends, which keeps their c_str() pointers valid
      // while fprintf reads them.
      std::fprintf(out, "orvik-player %s\nQt %s\nlibVLC %s\nlibcurl %s\n", ProgramVersion(),
                   UiRuntime::ToolkitVersion(), VlcVersionText().c_str(), CurlVersionText().c_str());
      return 0;
    }
  }
  return std::nullopt;
}

int RefuseArgument(const char* argument, std::FILE* err) {
  std::fprintf(err, "orvik-player: unknown option '%s'\n", argument);
  std::fputs(kUsage, err);
  // The same exit code main returns when the host options fail to load.
  return 2;
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }
