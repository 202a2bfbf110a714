// orvik-player: the online school's desktop client.
//
//   orvik-player [--api-host URL] [--web-host URL] [--home-page URL]
//   orvik-player --help | --version
//
// The school's hosts and home page (net/service_hosts.h) default to the demo
// service on this machine, which it starts when nothing answers there
// (app/demo_school.h). One instance runs per user: a second start brings
// the running one's window to the front and ends.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/demo_school.h"
#include "app/orvik_player_app.h"
#include "app/work_folder.h"
#include "core/memory_policy.h"
#include "flow/process_exit.h"
#include "net/http_client.h"
#include "net/service_hosts.h"
#include "ui/automation/automation_server.h"
#include "ui/runtime/single_instance.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/skin/paint_manager.h"

int main(int argc, char** argv) {
  BoundMallocArenas();  // before any thread
  if (const std::optional<int> answered = AnswerInformationOptions(argc, argv, stdout)) return *answered;
  std::string error;
  if (!LoadServiceHosts(argc, argv, &error)) {
    std::fprintf(stderr, "orvik-player: %s", error.c_str());
    if (error.empty() || error.back() != '\n') std::fputc('\n', stderr);
    return 2;
  }
  // What the school's options leave is no option of ours.
  if (argc > 1) return RefuseArgument(argv[1], stderr);
  if (!HasDisplay()) {
    std::fputs("orvik-player: no display (DISPLAY or WAYLAND_DISPLAY is not set)\n", stderr);
    return 1;
  }
  LeaveHomeFolder();
  // Forked before any thread; it stops when the client ends, also on a crash.
  std::unique_ptr<DemoSchool> demoSchool = StartDemoSchoolWhenNeeded(CPaintManagerUI::GetInstancePath());
  InitHttpClient();  // before any worker thread
  int exitCode = 0;
  {
    UiRuntime runtime(argc, argv);
    AutomationChannel automation;  // for the end-to-end tests (docs/automation.md)
    // Two instances would write the same documents of the same user.
    SingleInstance instance(SingleInstancePath("orvik-player"));
    switch (instance.Claim()) {
      case InstanceRole::kFirst: {
        COrvikPlayerApp app(demoSchool.get());
        app.InitInstance();
        app.ExitInstance();
        break;
      }
      case InstanceRole::kShownOther: break;
      case InstanceRole::kOtherSilent:
        std::fputs("orvik-player: another instance runs for this user but does not answer\n", stderr);
        exitCode = 1;
        break;
    }
  }
  demoSchool.reset();
  // Workers may still run: end without static destructors.
  EndProcessNow(exitCode);
}
