#include "app/orvik_player_app.h"

#include "app/app_windows.h"
#include "app/crash_report.h"
#include "app/start_window.h"
#include "ui/skin/paint_manager.h"

BOOL COrvikPlayerApp::InitInstance() {
  InstallCrashReport();
  // Every skin is loaded from the executable's folder.
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());

  g_pStart = new CStart;  // never destroyed: its loop is the program's
  g_pStart->Create(nullptr, "Qelo网校", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
  g_pStart->CenterWindow();
  g_pStart->ShowModal();
  return FALSE;
}
