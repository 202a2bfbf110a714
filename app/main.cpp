// orvik-player: the online school's desktop client.
#include "app/orvik_player_app.h"
#include "app/process_exit.h"
#include "ui/runtime/ui_runtime.h"

int main(int argc, char** argv) {
  {
    UiRuntime runtime(argc, argv);
    COrvikPlayerApp app;
    app.InitInstance();
    app.ExitInstance();
  }
  // Workers may still run: end without static destructors.
  EndProcessNow(0);
}
