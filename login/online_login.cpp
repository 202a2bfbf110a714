#include "login/online_login.h"

#include <mutex>
#include <optional>

#include "login/accounts.h"
#include "net/service_requests.h"
#include "store/documents.h"

OnlineLoginResult LogInOnline(AppSession& session, const TypedAccount& typed) {
  Json::Value answer;
  session.userDoc = Json::Value();
  SendServiceRequest(LoginRequest(typed.name, typed.password), answer);
  session.userDoc = answer;
  const std::optional<std::string> userId = UserIdOfAnswer(answer);
  if (!IsServiceSuccess(answer) || !userId) return OnlineLoginResult::Refused;

  session.userName = typed.name;
  session.userId = *userId;
  session.loginMode = "zaixian";
  {
    std::lock_guard lock(session.configLock);
    KeepOnlineAccount(session.configDoc, typed.name, typed.password, *userId, typed.remember);
    WriteDocument(session.configDoc, "config.txt");
  }

  Json::Value classes;
  session.classesDoc = Json::Value();
  SendServiceRequest(ClassListRequest(), classes);
  session.classesDoc = classes;
  return IsServiceSuccess(classes) ? OnlineLoginResult::LoggedIn : OnlineLoginResult::NoClassList;
}
