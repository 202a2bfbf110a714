#include "settings/session_settings.h"

#include <mutex>

#include "store/app_session.h"
#include "store/documents.h"

void SetSessionSetting(Setting key, const std::string& text) {
  AppSession& session = AppSession::Instance();
  std::lock_guard lock(session.configLock);
  // Settings that are no object (a damaged file) hold no keys to keep.
  if (!session.configDoc.isObject()) session.configDoc = Json::Value(Json::objectValue);
  session.configDoc[SettingName(key)] = text;
}

void SaveSessionSettings() {
  AppSession& session = AppSession::Instance();
  std::lock_guard lock(session.configLock);
  WriteDocument(session.configDoc, "config.txt");
}
