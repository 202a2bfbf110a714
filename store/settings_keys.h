#pragma once
// The keys of the settings document (configDoc): each key's member name, the
// text that stands for it while unset and the texts it may hold. Every use of
// a settings key goes through this table, so no key name is written twice.
// Any thread; the caller holds configLock while it reads configDoc.

#include <string>
#include <string_view>

#include <json/value.h>

enum class Setting {
  DataRoot,           // "yonghulujing": root folder of the per-user data folders
  DefaultClarity,     // "morenxiazaiqingxidu": clarity of new downloads, "0", "1" or "2"
  AutoPlay,           // "zidongbofang": "1" plays a lesson when opened, anything else does not
  DownloadTasks,      // "renwushuliang": simultaneous downloads, decimal; "1" again at every login
  RememberedAccount,  // "jizhumima": {kRememberedName: name, kRememberedPassword: protected password}
  OfflinePasswords,   // "lixiandenglu": account name -> protected password
  OfflineIds,         // "lixiandengluid": account name -> user id
  DownloadNotice,     // "xiazaitongzhi": "1" announces finished downloads on the desktop, "0" does not
};

// The members of the remembered account object.
inline constexpr const char* kRememberedName = "yonghuming";
inline constexpr const char* kRememberedPassword = "mima";

// The member name of `key` in the settings.
const char* SettingName(Setting key);

// The text that stands for `key` while it is unset: DefaultDataRoot() for the
// data root, "1" for clarity, auto-play, download tasks and the download
// notice, empty for the account objects, which hold no text.
std::string DefaultSettingText(Setting key);

// The text stored under `key`: a string, number or boolean as text; the
// default when the settings hold none there (missing, null, an array or an
// object, or settings that are no object).
std::string SettingText(const Json::Value& config, Setting key);
// SettingText of the session's settings (configDoc), read under configLock.
// Any thread that holds no lock a UI-thread handler waits for.
std::string SessionSettingText(Setting key);

// Whether `value` may be stored under `key`. The data root must be empty (the
// working directory) or end in "/", as user folders are named root + id + "/";
// the download tasks are a decimal number from 1 to INT_MAX without leading
// zeros; clarity, auto-play and the download notice take their listed
// values; the account objects
// take no text.
bool IsAllowed(Setting key, const std::string& value);

// The download counts the settings window offers, in its order. The stored
// count is one of them in decimal; any other text the window meets there is
// taken as "1".
inline constexpr int kDownloadTaskChoices[] = {1, 2, 4, 6, 8};
// Whether `text` is one of kDownloadTaskChoices in decimal.
bool IsDownloadTaskChoice(const std::string& text);

// Decimal digits without a leading zero that make a whole number from 1 to
// INT_MAX: a download count, or a user id as the login answer gives it.
bool IsPositiveDecimalInt(std::string_view text);
