#include "app/orvik_player_app.h"

#include "app/crash_report.h"
#include "app/start_window.h"
#include "store/documents.h"
#include "ui/runtime/message_box.h"
#include "ui/skin/paint_manager.h"

BOOL COrvikPlayerApp::InitInstance() {
  InstallCrashReport();
  SetWriteFailureHandler([] { PostMessageBox(kWriteFailedText); });  // the writer may hold a lock: never wait
  // Every skin is loaded from the executable's folder.
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());

  auto* start = new CStart;  // never destroyed: its loop is the program's
  start->Create(nullptr, "Qelo网校", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
  start->CenterWindow();
  start->ShowModal();
  return FALSE;
}
