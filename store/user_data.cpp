#include "store/user_data.h"

#include "store/documents.h"
#include "store/settings_keys.h"
#include "store/user_folder.h"

namespace {

bool IsUnset(const Json::Value& value) {
  return value.isNull() || ((value.isArray() || value.isObject()) && value.empty());
}

// The root folder from the settings, the default one stored in memory when
// unset. A value that is no text (a non-empty array or object) counts as unset.
std::string DataRoot(Json::Value& config) {
  const std::string root = SettingText(config, Setting::DataRoot);
  Json::Value& stored = config[SettingName(Setting::DataRoot)];
  if (stored.isNull() || stored.isArray() || stored.isObject()) stored = root;
  return root;
}

void LoadUserDocuments(AppSession& session) {
  const std::string& folder = session.userFolder;
  session.downloads.Load();
  {
    std::lock_guard lock(session.historyLock);
    ReadDocument(folder + "history", session.historyDoc);
  }
  session.playPositions.Open(folder);
}

}  // namespace

bool InitUserData(AppSession& session) {
  if (!IsDecimalUserId(session.userId)) {
    session.SetUserFolder("");
    return false;
  }
  std::string root;
  {
    std::lock_guard lock(session.configLock);
    Json::Value& config = session.configDoc;
    // Settings that are no object (a damaged file) hold no usable keys.
    if (!config.isNull() && !config.isObject()) config = Json::Value(Json::objectValue);
    root = DataRoot(config);
    for (const Setting key : {Setting::DefaultClarity, Setting::AutoPlay}) {
      Json::Value& value = config[SettingName(key)];
      if (IsUnset(value)) value = DefaultSettingText(key);
    }
    config[SettingName(Setting::DownloadTasks)] = DefaultSettingText(Setting::DownloadTasks);
  }
  session.downloads.SetTaskLimit(1);
  session.SetUserFolder(root + session.userId + "/");
  // An empty root means the working directory, which exists.
  if (!root.empty()) MakePrivateFolder(root, true);
  MakePrivateFolder(session.userFolder, false);
  LoadUserDocuments(session);
  return true;
}
