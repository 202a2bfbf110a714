#include "store/app_session.h"

#include <algorithm>

namespace {
// Created during static initialisation, before main.
[[maybe_unused]] AppSession& g_session = AppSession::Instance();
}  // namespace

AppSession& AppSession::Instance() {
  // Never destroyed: detached workers may still reach it while the process ends.
  static AppSession* session = new AppSession;
  return *session;
}

void AppSession::EmptyUserDocuments() {
  downloads.EmptyDocuments();
  {
    std::lock_guard lock(historyLock);
    historyDoc = Json::Value();
  }
  playPositions.Close();
}

void AppSession::SetUserFolder(std::string folder) {
  const int next = 1 - crashFolderIndex_.load();
  auto& copy = crashFolders_[static_cast<size_t>(next)];
  // A folder too long for the copy sends crash reports to the working directory.
  const size_t length = folder.size() < kMaxCrashFolder ? folder.size() : 0;
  std::copy_n(folder.data(), length, copy.data());
  copy[length] = '\0';
  crashFolderIndex_.store(next);
  downloads.SetFolder(folder);
  userFolder = std::move(folder);
}

const char* AppSession::CrashFolder() const noexcept {
  return crashFolders_[static_cast<size_t>(crashFolderIndex_.load())].data();
}
