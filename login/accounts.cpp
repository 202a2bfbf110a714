/*
 * Reads and writes login data inside a settings document that the caller passes in. Offline login
 * rests on two tables keyed by account name, one for passwords and one for user ids:
 * KeepOnlineAccount fills or clears a name in both, and OfflineUserId needs a usable entry in
 * both. When reading, a member of the wrong type counts as missing. Changes are made in memory
 * only; saving is left to the caller.
 */
#include "login/accounts.h"

#include "login/protect_secret.h"
#include "store/settings_keys.h"

namespace {

// The member `key` of `config` as an object to write into; anything else
// stored there (an edited file) is replaced.
Json::Value& ObjectMember(Json::Value& config, const char* key) {
  // JsonCpp's access by name works on an object or null only, so any other value must be replaced
  // before the lookup.
  if (!config.isObject()) config = Json::Value(Json::objectValue);
  Json::Value& member = config[key];
  if (!member.isObject()) member = Json::Value(Json::objectValue);
  return member;
}

// The text stored under `key` in the object `owner`, if there is one.
std::optional<std::string> TextMember(const Json::Value& owner, const std::string& key) {
  if (!owner.isObject()) return std::nullopt;
  // find adds no member when the key is missing, and the explicit length lets a name hold any
  // bytes.
  const Json::Value* value = owner.find(key.data(), key.data() + key.size());
  if (value == nullptr || !value->isString()) return std::nullopt;
  return value->asString();
}

}  // namespace

std::optional<std::string> UserIdOfAnswer(const Json::Value& answer) {
  if (!answer.isObject() || !answer["list"].isObject()) return std::nullopt;
  const Json::Value& id = answer["list"]["userId"];
  // isInt is false for text such as "12" and for numbers beyond the range of int, so asInt is
  // reached only with a value that fits.
  if (!id.isInt() || id.asInt() <= 0) return std::nullopt;
  return std::to_string(id.asInt());
}

void KeepOnlineAccount(Json::Value& config, const std::string& name, const std::string& password,
                       const std::string& userId, bool remember) {
  const std::optional<std::string> stored = ProtectSecret(password);
  if (remember) {
    Json::Value& account = ObjectMember(config, SettingName(Setting::RememberedAccount));
    account[kRememberedName] = name;
    if (stored) {
      account[kRememberedPassword] = *stored;
    } else {
      // The name stays remembered without a password; leaving the old member would pair this name
      // with a password from an earlier login.
      account.removeMember(kRememberedPassword);
    }
  } else if (config.isObject()) {
    config.removeMember(SettingName(Setting::RememberedAccount));
  }
  // Both tables are made objects before either is changed, since removeMember needs an object as
  // much as the writes do.
  Json::Value& passwords = ObjectMember(config, SettingName(Setting::OfflinePasswords));
  Json::Value& ids = ObjectMember(config, SettingName(Setting::OfflineIds));
  if (stored) {
    passwords[name] = *stored;
    ids[name] = userId;
  } else {
    // A password of the past must not stay valid offline.
    passwords.removeMember(name);
    ids.removeMember(name);
  }
}

std::optional<std::string> OfflineUserId(const Json::Value& config, const std::string& name,
                                         const std::string& password) {
  if (!config.isObject()) return std::nullopt;
  const std::optional<std::string> stored = TextMember(config[SettingName(Setting::OfflinePasswords)], name);
  if (!stored || stored->empty()) return std::nullopt;
  const std::optional<std::string> known = UnprotectSecret(*stored);
  // The stored text is turned back into the password and compared exactly, so case and spaces
  // count.
  if (!known || *known != password) return std::nullopt;
  std::optional<std::string> userId = TextMember(config[SettingName(Setting::OfflineIds)], name);
  if (!userId || !IsPositiveDecimalInt(*userId)) return std::nullopt;
  return userId;
}

std::optional<RememberedAccount> FindRememberedAccount(const Json::Value& config) {
  if (!config.isObject()) return std::nullopt;
  const Json::Value& account = config[SettingName(Setting::RememberedAccount)];
  // An empty object counts as no remembered account.
  if (!account.isObject() || account.empty()) return std::nullopt;
  RememberedAccount found;
  found.name = TextMember(account, kRememberedName).value_or("");
  if (const std::optional<std::string> stored = TextMember(account, kRememberedPassword)) {
    // An unreadable password still returns the account, so the name can be filled in alone.
    found.password = UnprotectSecret(*stored).value_or("");
  }
  return found;
}
