#pragma once
// The process-wide session: settings, the service's answers, who is logged in
// and the per-user documents. One object for the whole process, created before
// any window and never destroyed, so worker threads may use it until the end.

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include <json/value.h>

class AppSession {
 public:
  // The process's session, created on first use.
  static AppSession& Instance();

  AppSession() = default;
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  Json::Value configDoc;        // "config.txt": settings and remembered accounts
  Json::Value userDoc;          // "user.txt": the login answer
  Json::Value classesDoc;       // "classes.txt": the class list
  Json::Value currentClassDoc;  // "currentclass.txt": the open class's detail
  Json::Value studyLogDoc;      // "userverify.txt": the last study-log answer
  // Serialises every read and change of configDoc.
  std::mutex configLock;

  // The per-user data folder, ending in "/"; empty before the first login.
  // Change it with SetUserFolder so crash reports follow it.
  std::string userFolder;
  std::string userName;   // the account name as typed
  std::string userId;     // the user's numeric id in decimal
  std::string loginMode;  // "zaixian" online, "lixian" offline

  // Per-user documents, loaded from userFolder after each login.
  Json::Value downloadedDoc;   // "downloaded"
  Json::Value downloadedArr;   // "downloadedarr"
  Json::Value downloadingDoc;  // "downloading"
  Json::Value downloadingArr;  // "downloadingarr"
  Json::Value historyDoc;      // "history"

  // Transfers that may run at once.
  int maxDownloadTasks = 8;
  // Guards the download documents and the download lists; recursive.
  std::recursive_mutex taskLock;

  void SetUserFolder(std::string folder);
  // userFolder as a crash handler may read it: async-signal-safe, never null.
  const char* CrashFolder() const noexcept;

 private:
  // Two copies: a change fills the one not in use, then switches to it.
  static constexpr size_t kMaxCrashFolder = 4096;
  std::array<std::array<char, kMaxCrashFolder>, 2> crashFolders_{};
  std::atomic<int> crashFolderIndex_{0};
};
