#pragma once
// The accounts kept in the settings (configDoc): the remembered account
// ("jizhumima": "yonghuming", "mima") and, for offline login, every account
// that logged in online with its password ("lixiandenglu") and user id
// ("lixiandengluid"). Passwords are stored protected (protect_secret.h).
// Callers hold the settings lock.
// Any thread (the login worker and the UI thread), under the settings lock.

#include <optional>
#include <string>

#include <json/value.h>

// The user id of a login answer ("list" -> "userId") as decimal text, when it
// is a whole number from 1 to INT_MAX; nothing for any other answer.
std::optional<std::string> UserIdOfAnswer(const Json::Value& answer);

// What a successful online login keeps: the remembered account when
// `remember` is set (otherwise the remembered account is removed), and the
// name with its password and id for offline login. A password that cannot be
// protected is not stored at all.
void KeepOnlineAccount(Json::Value& config, const std::string& name, const std::string& password,
                       const std::string& userId, bool remember);

// The user id for an offline login with `name` and `password`: the account
// logged in online before with exactly this password and has a valid id.
std::optional<std::string> OfflineUserId(const Json::Value& config, const std::string& name,
                                         const std::string& password);

struct RememberedAccount {
  std::string name;
  std::string password;  // empty when the stored one cannot be read
};
// The remembered account, when the settings hold one.
std::optional<RememberedAccount> FindRememberedAccount(const Json::Value& config);
