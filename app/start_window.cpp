/*
 * Reads the settings on WM_CREATE, waits on a window timer, then passes LeaveStartWindow two
 * functions, one making the login window and one the main window. The settings are read before the
 * timer is set, so they are in the session before either window can be made. The demo school's
 * account arrives on another thread and is posted to the UI thread before it reaches the login
 * window.
 */
#include "app/start_window.h"

#include <mutex>

#include "app/demo_school.h"
#include "flow/program_flow.h"
#include "login/login.h"
#include "mainwnd/main_dlg.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "ui/runtime/ui_thread.h"

namespace {
constexpr UINT_PTR kLoginTimer = 1;
constexpr UINT kLoginDelayMs = 3000;
constexpr const char* kTitle = "Qelo网校";
}  // namespace

LRESULT CStart::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) {
    AppSession& session = AppSession::Instance();
    {
      // The lock covers the read alone; it is released before the base class builds the window.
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

// A window timer keeps firing until killed, so it goes first; a later tick would hand over a
// second time.
void CStart::OpenLoginAndMainWindows() {
  ::KillTimer(GetHWND(), kLoginTimer);
  // Both windows live until the process ends.
  const ProgramWindows windows{
      [demoSchool = m_demoSchool] {
        auto* login = new CLogin;
        login->CreateDialogWindow(nullptr);
        login->CenterWindow();
        // The school names its account once it listens, on its reader's thread.
        if (demoSchool) {
          // The handle is taken now, on the UI thread, so the school's thread has only to copy
          // values and post. The plain `login` pointer stays usable because the window is never
          // deleted.
          demoSchool->WhenAccountKnown([login, window = login->GetHWND()](const DemoAccount& account) {
            // The task runs after this callback has returned, so it holds its own copy of the
            // account.
            PostToUi(UiGuard::ForWindow(window),
                     [login, account] { login->ShowDemoAccount(account.name, account.password); });
          });
        }
        return static_cast<CWindowWnd*>(login);
      },
      [] {
        auto* main = new CMainDlg;
        main->Create(nullptr, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_WINDOWEDGE);
        main->CenterWindow();
        // WS_VISIBLE above would show the window; this hides it again straight away.
        main->ShowWindow(false, true);
        return static_cast<CWindowWnd*>(main);
      }};
  LeaveStartWindow(GetHWND(), windows);
}
