#pragma once
// The service part of an online login, run on the login worker: the login
// request, the accounts kept in the settings and the class list.

#include <string>

#include "store/app_session.h"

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

// Asks the service to log `typed` in. On success it fills userDoc, userName,
// userId and loginMode, keeps the account in the settings and writes
// "config.txt", then loads the class list into classesDoc. A refused login
// changes nothing but userDoc, which then holds no earlier answer.
OnlineLoginResult LogInOnline(AppSession& session, const TypedAccount& typed);
