#include "flow/program_flow.h"

#include "flow/login_session.h"
#include "net/cookie_store.h"
#include "store/app_session.h"
#include "window/messages.h"

namespace {
// Made once by LeaveStartWindow and never destroyed.
CWindowWnd* g_loginWindow = nullptr;
CWindowWnd* g_mainWindow = nullptr;
// The main window is the user's: from a committed login to the logout.
bool g_userLoggedIn = false;

void Show(CWindowWnd* window, bool show) {
  if (window) window->ShowWindow(show, show);
}
}  // namespace

void LeaveStartWindow(HWND startWindow, const ProgramWindows& windows) {
  if (startWindow) ::ShowWindow(startWindow, SW_HIDE);
  g_userLoggedIn = false;
  g_loginWindow = windows.createLogin();
  Show(g_loginWindow, true);
  g_mainWindow = windows.createMain();
}

void CommitLogin(LoginOutcome outcome) {
  AppSession& session = AppSession::Instance();
  if (outcome.userDoc) session.userDoc = std::move(*outcome.userDoc);
  if (outcome.classesDoc) session.classesDoc = std::move(*outcome.classesDoc);
  if (!outcome.loggedIn) return;
  session.userName = std::move(outcome.userName);
  session.userId = std::move(outcome.userId);
  session.loginMode = std::move(outcome.loginMode);
  Show(g_loginWindow, false);
  if (g_mainWindow == nullptr) return;
  g_userLoggedIn = true;
  Show(g_mainWindow, true);
  g_mainWindow->SendMessage(WM_INIT_USER_DATA);
}

void LogOut() {
  // Nothing of this account may reach the service or the windows any more.
  CloseCurrentSession();
  ClearStoredCookies();
  AppSession::Instance().EmptyUserDocuments();
  g_userLoggedIn = false;
  Show(g_loginWindow, true);
  Show(g_mainWindow, false);
}

void EndProgram() { ::PostQuitMessage(0); }

void EndProgramOnRequest() {
  if (g_userLoggedIn && g_mainWindow != nullptr) {
    g_mainWindow->SendMessage(WM_CLOSE);
    return;
  }
  EndProgram();
}
