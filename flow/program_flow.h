#pragma once
// The program's course from the start window to its end, in one place: the
// start window hands over to the login window (the main window is made,
// hidden, at the same moment); a committed login opens the main window for
// the user; logout returns to the login window; the close buttons end the
// program. Windows call these functions and never reach into each other.
// UI thread only.

#include <functional>
#include <optional>
#include <string>

#include <json/value.h>

#include "ui/runtime/window.h"

// What a login found out, handed from the login (its worker, for an online
// login) to the UI thread, which commits it with CommitLogin.
struct LoginOutcome {
  bool loggedIn = false;  // the main window follows
  std::string userName;   // the account as typed
  std::string userId;     // decimal
  std::string loginMode;  // "zaixian" online, "lixian" offline
  // Online only: the login answer (null when none came) and, after a good
  // login, the class list answer. Offline logins leave both documents as
  // they are.
  std::optional<Json::Value> userDoc;
  std::optional<Json::Value> classesDoc;
};

// The program's two lasting windows. The application makes them, since it
// knows their classes; the flow decides when each is shown.
struct ProgramWindows {
  std::function<CWindowWnd*()> createLogin;  // created hidden and centred
  std::function<CWindowWnd*()> createMain;   // created hidden and centred
};

// The start window's time is up: hides it (it is never destroyed: its loop
// is the program's), shows the login window with the focus and makes the
// main window, hidden.
void LeaveStartWindow(HWND startWindow, const ProgramWindows& windows);

// The one writer of the login's answers and of who is logged in (AppSession:
// userDoc, classesDoc, userName, userId, loginMode). When the outcome logged
// in: hides the login window, shows the main window with the focus and has
// it initialise for the user (WM_INIT_USER_DATA).
void CommitLogin(LoginOutcome outcome);

// Logout: ends the login session (late results of its workers are dropped),
// empties the cookie store and the per-user documents in memory (their files
// stay as last written), hides the main window and shows the login window.
void LogOut();

// Ends the program with code 0: every running loop ends (the quit message),
// so the program's own loop returns and main ends the process without
// waiting for workers (flow/process_exit.h). The close buttons and the
// system's close of the login window; the main window's close once the
// unfinished downloads are saved. Any thread.
void EndProgram();

// The program is asked to end from outside (SIGTERM, SIGINT:
// ui/runtime/termination_request.h): it ends as closing the window on screen
// ends it. While a user is logged in that is the main window's close, which
// saves the unfinished downloads first (and, when it is already closing,
// goes on as it was); before the login window, on it, or after a logout the
// program ends at once.
void EndProgramOnRequest();
