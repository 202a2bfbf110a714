#pragma once
// The service part of an online login, run on the login worker: the login
// request, the accounts kept in the settings and the class list. It writes
// nothing of the session but the settings (under their lock); what it found
// out goes back to the UI thread as a LoginOutcome.

#include <string>

#include "flow/program_flow.h"
#include "store/app_session.h"

// The inputs of a login, read on the UI thread before the worker starts.
struct TypedAccount {
  std::string name;
  std::string password;
  bool remember = false;  // the remember-password box
};

enum class OnlineLoginResult {
  Refused,      // wrong account or password, no service, or an unusable answer
  NoClassList,  // logged in and remembered, but the class list did not come
  LoggedIn,
};

struct OnlineLogin {
  OnlineLoginResult result = OnlineLoginResult::Refused;
  LoginOutcome outcome;  // for CommitLogin on the UI thread
};

// Asks the service to log `typed` in. On success it keeps the account in the
// settings and writes "config.txt" (under configLock), then asks for the
// class list. The outcome always carries the login answer (null when none
// came), so an earlier answer is never used again.
OnlineLogin LogInOnline(AppSession& session, const TypedAccount& typed);
