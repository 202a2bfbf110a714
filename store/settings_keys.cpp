/*
 * One table row per key supplies its name, its default and its listed values. A read takes the
 * stored member if it is plain text, number or boolean and otherwise falls back to the default,
 * which for the data root is computed at the call. IsAllowed rules on some keys itself and
 * compares the others with their row's list. SettingText takes no lock; SessionSettingText takes
 * configLock around it.
 */
#include "store/settings_keys.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <span>
#include <string_view>

#include "store/app_session.h"
#include "store/user_folder.h"

namespace {

constexpr const char* kClarities[] = {"0", "1", "2"};
constexpr const char* kOnOff[] = {"0", "1"};

struct SettingEntry {
  Setting key;
  const char* name;
  const char* defaultText;              // nullptr: computed (data root) or none (objects)
  std::span<const char* const> values;  // empty: any text its rule in IsAllowed accepts
};

constexpr SettingEntry kSettings[] = {
    {Setting::DataRoot, "yonghulujing", nullptr, {}},
    {Setting::DefaultClarity, "morenxiazaiqingxidu", "1", kClarities},
    {Setting::AutoPlay, "zidongbofang", "1", kOnOff},
    {Setting::DownloadTasks, "renwushuliang", "1", {}},
    {Setting::RememberedAccount, "jizhumima", nullptr, {}},
    {Setting::OfflinePasswords, "lixiandenglu", nullptr, {}},
    {Setting::OfflineIds, "lixiandengluid", nullptr, {}},
    {Setting::DownloadNotice, "xiazaitongzhi", "1", kOnOff},
};

// The table is in the order of the enumeration, so a key is its own index.
constexpr bool InEnumOrder() {
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (static_cast<size_t>(kSettings[i].key) != i) return false;
  }
  return true;
}
// Entry indexes the table by the key without a check, so a row out of place would give one key
// another's name and default.
static_assert(InEnumOrder());
// InEnumOrder cannot notice rows missing at the end. This ties the count to the last key, so a key
// added after DownloadNotice has to be named here instead.
static_assert(std::size(kSettings) == static_cast<size_t>(Setting::DownloadNotice) + 1);

const SettingEntry& Entry(Setting key) { return kSettings[static_cast<size_t>(key)]; }

}  // namespace

bool IsPositiveDecimalInt(std::string_view text) {
  // Ten digits at most keep value far from overflowing. INT_MAX has ten itself, so 2147483647
  // passes and 2147483648 fails only at the final comparison.
  if (text.empty() || text.size() > 10 || text[0] == '0') return false;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= INT_MAX;
}

bool IsDownloadTaskChoice(const std::string& text) {
  return std::ranges::any_of(kDownloadTaskChoices, [&](int count) { return text == std::to_string(count); });
}

const char* SettingName(Setting key) { return Entry(key).name; }

std::string DefaultSettingText(Setting key) {
  if (key == Setting::DataRoot) return DefaultDataRoot();
  const char* text = Entry(key).defaultText;
  return text == nullptr ? std::string() : std::string(text);
}

std::string SettingText(const Json::Value& config, Setting key) {
  if (config.isObject()) {
    const std::string_view name = SettingName(key);
    const Json::Value* stored = config.find(name.data(), name.data() + name.size());
    // asString throws on an array or object and turns null into empty text, which would hide the
    // default.
    if (stored != nullptr && !stored->isNull() && !stored->isArray() && !stored->isObject()) return stored->asString();
  }
  return DefaultSettingText(key);
}

std::string SessionSettingText(Setting key) {
  AppSession& session = AppSession::Instance();
  std::lock_guard lock(session.configLock);
  return SettingText(session.configDoc, key);
}

bool IsAllowed(Setting key, const std::string& value) {
  switch (key) {
    case Setting::DataRoot: return value.empty() || value.back() == '/';
    case Setting::DownloadTasks: return IsPositiveDecimalInt(value);
    case Setting::RememberedAccount:
    case Setting::OfflinePasswords:
    case Setting::OfflineIds: return false;
    case Setting::DefaultClarity:
    case Setting::AutoPlay:
    case Setting::DownloadNotice: break;
  }
  for (const char* allowed : Entry(key).values) {
    if (value == allowed) return true;
  }
  return false;
}
