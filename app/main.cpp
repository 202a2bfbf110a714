// orvik-player: the online school's desktop client.
//
//   orvik-player [--api-host URL] [--web-host URL] [--home-page URL]
//
// The school's hosts and home page (net/service_hosts.h) default to the demo
// service on this machine.
#include <cstdio>
#include <string>

#include "app/orvik_player_app.h"
#include "flow/process_exit.h"
#include "net/http_client.h"
#include "net/service_hosts.h"
#include "ui/runtime/ui_runtime.h"

int main(int argc, char** argv) {
  std::string error;
  if (!LoadServiceHosts(argc, argv, &error)) {
    std::fprintf(stderr, "orvik-player: %s", error.c_str());
    if (error.empty() || error.back() != '\n') std::fputc('\n', stderr);
    return 2;
  }
  InitHttpClient();  // before any worker thread
  {
    UiRuntime runtime(argc, argv);
    COrvikPlayerApp app;
    app.InitInstance();
    app.ExitInstance();
  }
  // Workers may still run: end without static destructors.
  EndProcessNow(0);
}
