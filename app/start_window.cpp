#include "app/start_window.h"

#include <mutex>

#include "app/app_windows.h"
#include "login/login.h"
#include "mainwnd/main_dlg.h"
#include "store/app_session.h"
#include "store/documents.h"

namespace {
constexpr UINT_PTR kLoginTimer = 1;
constexpr UINT kLoginDelayMs = 3000;
constexpr const char* kTitle = "Qelo网校";
}  // namespace

LRESULT CStart::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) {
    AppSession& session = AppSession::Instance();
    {
      std::lock_guard lock(session.configLock);
      ReadDocument("config.txt", session.configDoc);
    }
    ::SetTimer(GetHWND(), kLoginTimer, kLoginDelayMs);
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
  if (uMsg == WM_TIMER && wParam == kLoginTimer) {
    OpenLoginAndMainWindows();
    return 0;
  }
  LRESULT result = 0;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CStart::OpenLoginAndMainWindows() {
  ::KillTimer(GetHWND(), kLoginTimer);
  ShowWindow(false, true);

  g_pLogin = new CLogin;
  g_pLogin->CreateDialogWindow(nullptr);
  g_pLogin->CenterWindow();
  g_pLogin->ShowWindow(true, true);

  g_pMainDlg = new CMainDlg;
  g_pMainDlg->Create(nullptr, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
  g_pMainDlg->CenterWindow();
  g_pMainDlg->ShowWindow(false, true);
}
