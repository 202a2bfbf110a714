#pragma once
// The process-wide session: settings, the service's answers, who is logged in
// and the per-user documents. One object for the whole process, created before
// any window and never destroyed, so worker threads may use it until the end.
//
// Each field says who writes it and how it is guarded. "UI thread" fields are
// written and read on the UI thread only; a worker that needs one takes a copy
// when it is started.

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include <json/value.h>

#include "store/download_store.h"
#include "store/play_positions.h"

class AppSession {
 public:
  // The process's session, created on first use.
  static AppSession& Instance();

  AppSession() = default;
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // "config.txt": settings and remembered accounts (keys: store/settings_keys.h).
  // Any thread, under configLock: loaded by the start window, changed by the
  // login worker, the data initialisation and the settings window.
  Json::Value configDoc;
  std::mutex configLock;

  // The login's answers and who is logged in. UI thread; written only when
  // the program flow commits a login (flow/program_flow.h: CommitLogin).
  Json::Value userDoc;     // "user.txt": the login answer
  Json::Value classesDoc;  // "classes.txt": the class list
  std::string userName;    // the account name as typed
  std::string userId;      // the user's numeric id in decimal
  std::string loginMode;   // "zaixian" online, "lixian" offline

  // Later answers of the service. UI thread; written by the feature that
  // asks for them, from the answer its worker hands over.
  Json::Value currentClassDoc;  // "currentclass.txt": the open class's detail
  Json::Value studyLogDoc;      // "userverify.txt": the last study-log answer

  // The per-user data folder, ending in "/"; empty before the first login.
  // UI thread: written by the data initialisation after each login through
  // SetUserFolder, which also hands it to the download store and keeps a
  // copy for crash reports. A worker that needs it takes a copy when started.
  std::string userFolder;

  // The download documents, the download tasks and their limit
  // (store/download_store.h): any thread, through its methods.
  DownloadStore downloads;
  // The watch history ("history"), loaded after each login and emptied at
  // logout. Any thread, under historyLock (store/history.h).
  Json::Value historyDoc;
  std::mutex historyLock;
  // Where each lesson was left ("positions"); its own lock.
  PlayPositions playPositions;
  // Set while a download request runs; meanwhile the buttons that change
  // tasks do nothing. Any thread, without a lock.
  std::atomic<bool> downloadRequestBusy{false};

  // Empties the per-user documents in memory; their files stay as last
  // written.
  void EmptyUserDocuments();

  void SetUserFolder(std::string folder);
  // userFolder as a crash handler may read it: async-signal-safe, never null.
  const char* CrashFolder() const noexcept;

 private:
  // Two copies: a change fills the one not in use, then switches to it.
  static constexpr size_t kMaxCrashFolder = 4096;
  std::array<std::array<char, kMaxCrashFolder>, 2> crashFolders_{};
  std::atomic<int> crashFolderIndex_{0};
};
