/*
 * Sends the login request, keeps an accepted account in the settings under their lock, and only
 * then asks for the class list, so a failed second request leaves the account remembered.
 */
#include "login/online_login.h"

#include <mutex>
#include <optional>

#include "login/accounts.h"
#include "net/service_requests.h"
#include "store/documents.h"

OnlineLogin LogInOnline(AppSession& session, const TypedAccount& typed) {
  OnlineLogin login;
  Json::Value answer;
  SendServiceRequest(LoginRequest(typed.name, typed.password), answer);
  const std::optional<std::string> userId = UserIdOfAnswer(answer);
  // A successful answer without a user id counts as refused. Both are read before the answer is
  // moved into the outcome.
  const bool accepted = IsServiceSuccess(answer) && userId;
  login.outcome.userDoc = std::move(answer);
  if (!accepted) return login;

  {
    std::lock_guard lock(session.configLock);
    KeepOnlineAccount(session.configDoc, typed.name, typed.password, *userId, typed.remember);
    WriteDocument(session.configDoc, "config.txt");
  }

  Json::Value classes;
  SendServiceRequest(ClassListRequest(), classes);
  const bool listed = IsServiceSuccess(classes);
  login.outcome.classesDoc = std::move(classes);
  login.result = listed ? OnlineLoginResult::LoggedIn : OnlineLoginResult::NoClassList;
  login.outcome.loggedIn = listed;
  login.outcome.userName = typed.name;
  login.outcome.userId = *userId;
  login.outcome.loginMode = "zaixian";
  return login;
}
